/*
 * Moves the tenant state between nothing and one configuration, in step with secure storage and
 * the runtime API address. A typed ID enters through resolve and a known tenant through refresh;
 * both end in save, which runs the branding, stores, and then publishes. The way back to nothing
 * is invalidate, which signs out before it deletes. The coroutines that change the state take a
 * lifetime token before their first wait and test it before they publish, because the notifier may
 * have ended meanwhile.
 */
#include "features/tenant/application/tenant_controller.h"

#include "core/api/http_client.h"
#include "core/api/http_client_provider.h"
#include "core/config/app_config.h"
#include "core/database/local_database_provider.h"
#include "core/storage/secure_token_storage_provider.h"
#include "core/utils/clock.h"
#include "core/utils/format_error.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/unsynced_work.h"

#include <QRegularExpression>
#include <QUuid>

namespace dovrenta {

namespace {

// The platform name that tenant discovery reports.
QString platformName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}

// The "data" object of a discovery answer whose "status" is the literal true;
// `refusal` when the status is anything else.
Json successfulData(const HttpResponse& response, const QString& refusal)
{
    const std::optional<Json> payload = json::parse(response.body);
    if (!payload || !payload->is_object() || !json::isTrue(json::find(*payload, "status"))) {
        throw FormatError(refusal);
    }
    // The service has accepted the request at this point, so a missing "data" is a malformed
    // answer and gets a type error instead of the refusal text.
    const Json* data = json::find(*payload, "data");
    if (data == nullptr || !data->is_object()) {
        throw JsonTypeError(QStringLiteral("Restaurant configuration: \"data\" must be an object."));
    }
    // Returned as a copy, because the pointer leads into the local payload, which ends with this
    // function.
    return *data;
}

// Answers nothing for text that is absent, is not a JSON object or is refused with a FormatError,
// so hydrate clears it just like an expired tenant. Stored text passes the same address checks as
// an answer from the service.
std::optional<TenantConfiguration> readStoredConfiguration(const std::optional<QString>& stored)
{
    if (!stored) {
        return std::nullopt;
    }
    const std::optional<Json> object = json::parse(stored->toUtf8());
    if (!object || !object->is_object()) {
        return std::nullopt;
    }
    try {
        return TenantConfiguration::fromJson(*object);
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

} // namespace

const Provider<std::shared_ptr<HttpClient>> tenantDiscoveryHttpClientProvider {
    "tenantDiscoveryHttpClientProvider",
    [](Ref& ref) {
        HttpClientSettings settings = ref.watch(httpClientSettingsProvider);
        settings.baseUrl = AppConfig::normalizeApiBaseUrl();
        // With this off, a status such as 401 arrives as an HttpTransportError that carries the
        // response; refresh needs that to tell a refusal from being offline.
        settings.acceptEveryStatus = false;
        auto client = std::make_shared<HttpClient>(settings);
        ref.onDispose([client] { client->close(); });
        return client;
    }
};

QCoro::Task<> TenantController::hydrate()
{
    const Lifetime lifetime = this->lifetime();
    const auto storage = ref().read(secureTokenStorageProvider);
    const std::optional<QString> stored = co_await storage->readTenantConfiguration();
    if (!lifetime) {
        co_return;
    }
    const std::optional<TenantConfiguration> configuration = readStoredConfiguration(stored);
    // Strictly later than now: a token expiring at this very moment already counts as expired.
    if (configuration && configuration->expiresAt() > Clock::current().now()) {
        AppConfig::setRuntimeApiBaseUrl(configuration->apiBaseUrl());
        setState(configuration);
        const TenantBrandingOperations branding = ref().read(tenantBrandingCacheProvider);
        if (branding.restore) {
            // The tenant is already published here, so an error while restoring the icon reaches
            // the caller but leaves the tenant in use.
            auto restoring = branding.restore(*configuration);
            co_await std::move(restoring);
        }
        co_return;
    }
    // Unreadable or expired: an expired tenant token is never used or renewed.
    co_await storage->clearTenantConfiguration();
    if (lifetime) {
        AppConfig::clearRuntimeApiBaseUrl();
    }
}

// The order decides what a failure leaves behind: an error from the branding or from storage comes
// before the address and the state change, so both stay as they were. If the lifetime ends during
// the write, the configuration remains stored for the next hydrate, but nothing is published.
QCoro::Task<> TenantController::save(TenantConfiguration configuration)
{
    const Lifetime lifetime = this->lifetime();
    const auto storage = ref().read(secureTokenStorageProvider);
    const TenantBrandingOperations branding = ref().read(tenantBrandingCacheProvider);
    if (branding.cache) {
        auto caching = branding.cache(configuration, ref().read(tenantDiscoveryHttpClientProvider));
        co_await std::move(caching);
    }
    co_await storage->saveTenantConfiguration(QString::fromStdString(json::dump(configuration.toJson())));
    if (!lifetime) {
        co_return;
    }
    AppConfig::setRuntimeApiBaseUrl(configuration.apiBaseUrl());
    setState(std::move(configuration));
}

QCoro::Task<QString> TenantController::installationId()
{
    const auto storage = ref().read(secureTokenStorageProvider);
    if (const std::optional<QString> stored = co_await storage->readInstallationId()) {
        co_return *stored;
    }
    const QString created = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Written before it is returned, so an id whose write throws is not sent to the service.
    co_await storage->saveInstallationId(created);
    co_return created;
}

QCoro::Task<> TenantController::resolve(QString restaurantId)
{
    static const QRegularExpression restaurantIdPattern(QStringLiteral("^[A-Z0-9]{8}$"));
    const QString code = restaurantId.trimmed().toUpper();
    // For example, " ab12cd34 " becomes "AB12CD34" and passes, while "AB12-CD34" has nine
    // characters and a hyphen and fails before any request is made.
    if (!restaurantIdPattern.match(code).hasMatch()) {
        throw FormatError(QStringLiteral("Restaurant ID must contain eight letters or digits."));
    }
    const Lifetime lifetime = this->lifetime();
    // Read before the first wait, so that ref() is not needed again until the lifetime has been
    // tested.
    const auto discovery = ref().read(tenantDiscoveryHttpClientProvider);
    const QString installation = co_await installationId();
    if (!lifetime) {
        co_return;
    }

    HttpRequest request;
    request.method = QStringLiteral("POST");
    request.path = QStringLiteral("/tenants/resolve");
    request.body = QByteArray::fromStdString(json::dump(Json { { "tenant_id", code.toStdString() },
        { "installation_id", installation.toStdString() }, { "platform", platformName().toStdString() } }));
    const HttpResponse response = co_await discovery->send(request);
    // Error statuses have already thrown in send; this catches a 2xx answer whose own "status"
    // field is not true.
    const Json data = successfulData(response, QStringLiteral("Restaurant ID is invalid or unavailable."));
    if (lifetime) {
        co_await save(TenantConfiguration::fromJson(data));
    }
}

QCoro::Task<> TenantController::refresh()
{
    if (!state()) {
        co_return;
    }
    const Lifetime lifetime = this->lifetime();
    // A copy, because the state can be replaced or cleared during the request; its id, token and
    // expiry are still needed afterwards.
    const TenantConfiguration current = *state();
    const auto discovery = ref().read(tenantDiscoveryHttpClientProvider);

    HttpRequest request;
    request.path = current.apiBaseUrl() + QStringLiteral("/tenant/bootstrap");
    // Set by hand, because the discovery client adds no tenant header of its own.
    request.headers.append({ QByteArray("X-Tenant-Token"), current.tenantToken().toUtf8() });
    std::optional<HttpResponse> response;
    // The error is carried out of the handler, because C++ forbids co_await inside a catch block
    // and a refusal has to await invalidate.
    std::optional<HttpTransportError> failure;
    try {
        response = co_await discovery->send(request);
    } catch (const HttpTransportError& error) {
        failure = error;
    }
    // The user changed restaurant meanwhile: this answer no longer matters.
    if (!lifetime || !state() || state()->id() != current.id()) {
        co_return;
    }
    if (failure) {
        if (!failure->response()) {
            co_return; // offline: keep working with the stored configuration
        }
        const int status = failure->response()->status;
        // Only these two statuses forget the tenant. Another one, such as 500, is thrown on and
        // leaves the configuration in place.
        if (status == 401 || status == 403) {
            co_await invalidate();
            throw FormatError(QStringLiteral(
                "Access to this restaurant is unavailable. Please contact your administrator."));
        }
        throw *failure;
    }

    Json data = successfulData(*response, QStringLiteral("Restaurant access is unavailable."));
    // The service may change everything but the tenant token and its expiry.
    const Json stored = current.toJson();
    // Written over whatever the answer holds, so a refresh cannot extend the expiry. An answer
    // without these keys still reads, although fromJson requires both.
    data["tenant_token"] = stored["tenant_token"];
    data["expires_at"] = stored["expires_at"];
    co_await save(TenantConfiguration::fromJson(data));
}

QCoro::Task<> TenantController::changeRestaurant()
{
    const Lifetime lifetime = this->lifetime();
    const UnsyncedWork pending = co_await countUnsyncedWork(ref().read(localDatabaseProvider));
    // A single queued action or draft is enough to refuse, and at this point nothing has been
    // signed out or deleted.
    if (pending.queuedActions > 0 || pending.posDrafts > 0) {
        throw FormatError(QStringLiteral("Sync or resolve saved drafts before changing restaurants."));
    }
    if (lifetime) {
        co_await invalidate();
    }
}

// Signs out while the runtime address and the state still name the tenant, and changes those two
// last. If the sign-out or the deletion throws, both stay as they were.
QCoro::Task<> TenantController::invalidate()
{
    const Lifetime lifetime = this->lifetime();
    const auto storage = ref().read(secureTokenStorageProvider);
    co_await ref().read(authControllerProvider.notifier()).signOut();
    co_await storage->clearTenantConfiguration();
    if (!lifetime) {
        co_return;
    }
    AppConfig::clearRuntimeApiBaseUrl();
    setState(std::nullopt);
}

} // namespace dovrenta
