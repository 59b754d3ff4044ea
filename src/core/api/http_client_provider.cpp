#include "core/api/http_client_provider.h"

#include "core/config/app_config.h"
#include "core/storage/secure_token_storage_provider.h"
#include "features/tenant/application/tenant_controller.h"

namespace dovrenta {

namespace {

// Adds the tenant token and, with a tenant and a stored access token, the
// bearer header; the token is read anew for every request.
RequestDecorator tenantAndBearerHeaders(TenantState tenant, std::shared_ptr<SecureTokenStorage> tokens)
{
    return [tenant = std::move(tenant), tokens = std::move(tokens)](HttpRequest& request) -> QCoro::Task<> {
        if (!tenant) {
            co_return;
        }
        request.headers.append({ QByteArray("X-Tenant-Token"), tenant->tenantToken().toUtf8() });
        const std::optional<QString> accessToken = co_await tokens->readAccessToken();
        if (accessToken && !accessToken->isEmpty()) {
            request.headers.append(
                { QByteArray("Authorization"), QByteArray("Bearer " + accessToken->toUtf8()) });
        }
    };
}

} // namespace

std::shared_ptr<HttpClient> makeConfiguredHttpClient(
    Ref& ref, const TenantState& tenant, HttpClientSettings settings)
{
    settings.acceptEveryStatus = true;
    auto client = std::make_shared<HttpClient>(
        std::move(settings), tenantAndBearerHeaders(tenant, ref.watch(secureTokenStorageProvider)));
    ref.onDispose([client] { client->close(); });
    return client;
}

const Provider<std::shared_ptr<HttpClient>> httpClientProvider { "httpClientProvider",
    [](Ref& ref) {
        const TenantState tenant = ref.watch(tenantControllerProvider);
        HttpClientSettings settings = ref.watch(httpClientSettingsProvider);
        settings.baseUrl = tenant ? tenant->apiBaseUrl() : AppConfig::normalizeApiBaseUrl();
        return makeConfiguredHttpClient(ref, tenant, std::move(settings));
    } };

} // namespace dovrenta
