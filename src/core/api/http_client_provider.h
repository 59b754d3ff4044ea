#pragma once

#include "core/api/http_client.h"
#include "core/api/tls_trust.h"
#include "core/state/providers.h"
#include "features/tenant/application/tenant_controller.h"

namespace dovrenta {

// The transport settings every HTTP client of the application starts from:
// 15 s to connect, 20 s of silence while receiving, and the application's TLS
// trust. Tests override it (their own certificate authority, shorter waits).
inline const Provider<HttpClientSettings> httpClientSettingsProvider { "httpClientSettingsProvider",
    [](Ref&) {
        HttpClientSettings settings;
        settings.tls = applicationTlsConfiguration();
        return settings;
    } };

// The configured HTTP client of the restaurant service: the tenant's API base
// URL (the build's default before a tenant is known), every status up to 599
// handed to the caller, and the tenant and bearer headers added to every
// request. Rebuilt on every change of the tenant state; the old client is
// closed at once, which aborts its requests in flight.
extern const Provider<std::shared_ptr<HttpClient>> httpClientProvider;

// The configured client over `settings` for `tenant`: every status up to 599
// is an answer, and the tenant token and the stored access token are added to
// every request. It is closed when the build of `ref` ends.
std::shared_ptr<HttpClient> makeConfiguredHttpClient(
    Ref& ref, const TenantState& tenant, HttpClientSettings settings);

} // namespace dovrenta
