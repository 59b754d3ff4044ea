#include "http_session_fixture.h"

#include "core/api/api_client_provider.h"
#include "core/api/http_client_provider.h"
#include "core/config/app_config.h"
#include "core/database/local_database_provider.h"
#include "core/storage/secure_token_storage_provider.h"
#include "core/sync/app_sync_controller.h"
#include "fake_connectivity.h"
#include "features/tenant/application/tenant_controller.h"
#include "run_task.h"

#include <stdexcept>

namespace dovrenta::test {

namespace {

// The sandbox runs in this process, so the container is online whatever
// network the machine has; a test that wants it offline overrides this.
std::vector<Override> sandboxOverrides(const SandboxFixture& sandbox,
    const std::shared_ptr<MemorySecureStore>& secrets, std::vector<Override> extra = {})
{
    std::vector<Override> overrides = sandboxClientOverrides(sandbox.settings(), secrets);
    overrides.push_back(connectivityProvider.overrideWithValue(
        std::static_pointer_cast<Connectivity>(std::make_shared<FakeConnectivity>())));
    std::move(extra.begin(), extra.end(), std::back_inserter(overrides));
    return overrides;
}

} // namespace

std::vector<Override> sandboxClientOverrides(
    const HttpClientSettings& settings, const std::shared_ptr<MemorySecureStore>& secrets)
{
    std::vector<Override> overrides {
        secureTokenStorageProvider.overrideWithValue(std::make_shared<SecureTokenStorage>(secrets)),
        httpClientSettingsProvider.overrideWithValue(settings),
    };
    if (QUrl(settings.baseUrl).port(443) != 443) {
        overrides.push_back(httpClientProvider.overrideWith([baseUrl = settings.baseUrl](Ref& ref) {
            HttpClientSettings configured = ref.watch(httpClientSettingsProvider);
            configured.baseUrl = baseUrl;
            return makeConfiguredHttpClient(ref, ref.watch(tenantControllerProvider), configured);
        }));
    }
    return overrides;
}

void publishTenant(ProviderContainer& container, const TenantConfiguration& configuration)
{
    AppConfig::setRuntimeApiBaseUrl(configuration.apiBaseUrl());
    container.read(tenantControllerProvider.notifier()).setState(configuration);
}

std::vector<QString> RecordingFeedback::messagesOf(FeedbackKind kind) const
{
    std::vector<QString> messages;
    for (const auto& [shownKind, message] : shown) {
        if (shownKind == kind) {
            messages.push_back(message);
        }
    }
    return messages;
}

SessionFixture::SessionFixture(
    quint16 port, std::optional<sandbox::SandboxStore> store, std::vector<Override> overrides)
    : sandbox(port, std::move(store))
    , container(sandboxOverrides(sandbox, secrets, std::move(overrides)))
{ }

std::unique_ptr<ProviderContainer> SessionFixture::restart()
{
    return std::make_unique<ProviderContainer>(sandboxOverrides(sandbox, secrets, {}));
}

SessionFixture::~SessionFixture()
{
    AppConfig::clearRuntimeApiBaseUrl();
}

const sandbox::SandboxTenant& SessionFixture::tenant(const QString& code)
{
    for (const sandbox::SandboxTenant& candidate : sandbox.service().store().tenants()) {
        if (candidate.code == code) {
            return candidate;
        }
    }
    throw std::invalid_argument("no such restaurant in the sandbox");
}

TenantConfiguration SessionFixture::selectTenant(const QString& code)
{
    const sandbox::SandboxTenant& restaurant = tenant(code);
    const auto grant = sandbox.service().sessions().grantTenant(restaurant);
    const Json record = {
        { "tenant",
            { { "id", restaurant.id.toStdString() }, { "code", restaurant.code.toStdString() },
                { "name", restaurant.name.toStdString() }, { "is_demo", restaurant.isDemo },
                { "demo_roles", json::textList(restaurant.demoRoles) } } },
        { "tenant_token", grant.token.toStdString() },
        { "api_base_url", AppConfig::normalizeApiBaseUrl().toStdString() },
        { "expires_at", grant.expiresAt.toUTC().toString(Qt::ISODate).toStdString() },
    };
    const TenantConfiguration configuration = TenantConfiguration::fromJson(record);
    publishTenant(container, configuration);
    return configuration;
}

void SessionFixture::signIn(const QString& mobileNumber)
{
    const sandbox::SandboxTenant& restaurant
        = tenant(container.read(tenantControllerProvider).value().code());
    for (const sandbox::SandboxStaffMember& member : restaurant.staff) {
        if (member.mobileNumber == mobileNumber) {
            const auto tokens = sandbox.service().sessions().openSession(restaurant, member);
            runTask(container.read(secureTokenStorageProvider)
                        ->saveTokens(tokens.accessToken, tokens.refreshToken));
            return;
        }
    }
    throw std::invalid_argument("no such member of staff");
}

std::shared_ptr<ApiClient> SessionFixture::api()
{
    return container.read(apiClientProvider);
}

std::optional<QString> SessionFixture::secret(const QString& key) const
{
    const auto found = secrets->values().constFind(key);
    return found == secrets->values().cend() ? std::nullopt : std::optional<QString>(*found);
}

std::optional<QString> SessionFixture::cachedUserText()
{
    const auto database = container.read(localDatabaseProvider);
    const auto row = runTask(database->localSettings()
                                 .select()
                                 .where(LocalSettings::key.equals(QStringLiteral("auth_user")))
                                 .getSingle());
    return row ? std::optional<QString>(row->value) : std::nullopt;
}

sandbox::SandboxStore restaurantWithReceptionist()
{
    Json seed = sampleRestaurantSeed();
    seed["tenants"][0]["staff"].push_back(Json { { "id", "2d7c6f0e-9a55-4d8e-8f3c-5b1b7b0e4a11" },
        { "name", "Lakshmi Iyer" }, { "mobile_number", "9876543210" }, { "role", "receptionist" },
        { "role_slugs", Json::array({ "receptionist" }) }, { "is_active", true } });
    return sandbox::SandboxStore::fromJson(seed);
}

} // namespace dovrenta::test
