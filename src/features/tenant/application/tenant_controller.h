#pragma once

#include "core/state/providers.h"
#include "features/tenant/data/tenant_configuration.h"

#include <functional>
#include <memory>
#include <optional>

namespace dovrenta {

class HttpClient;

// Which restaurant this installation works for: its configuration, or nothing.
using TenantState = std::optional<TenantConfiguration>;

// The tenant's logo and window icon (kept by the branding feature): `cache`
// runs before a configuration is stored (downloading with the discovery
// client), `restore` after a stored one is restored at start. An error of
// `cache` keeps the configuration from being stored.
struct TenantBrandingOperations {
    std::function<QCoro::Task<>(const TenantConfiguration&, std::shared_ptr<HttpClient>)> cache;
    std::function<QCoro::Task<>(const TenantConfiguration&)> restore;
};

// The branding operations that the tenant state runs (tenant_branding_provider.cpp).
extern const Provider<TenantBrandingOperations> tenantBrandingCacheProvider;

// The HTTP client of tenant discovery, the bootstrap call and the logo
// download: always the build's default API base URL, no tenant or bearer
// headers, only 2xx answers succeed. Closed (cancelling its requests) when disposed.
extern const Provider<std::shared_ptr<HttpClient>> tenantDiscoveryHttpClientProvider;

// Holds the tenant state for the whole run and changes it: restores the
// stored configuration at start (hydrate), looks a typed restaurant ID up
// (resolve), follows the service's changes of the tenant (refresh), and
// forgets the tenant when the service refuses it or the user changes
// restaurant. Everything that talks to the service, the local database and
// the realtime channel follows this state; AppConfig's runtime API address is
// always set before a configuration is published and cleared before nothing is.
//
// Its state is all that the local database and other lower layers watch; they
// need no more than this header.
class TenantController : public Notifier<TenantState> {
public:
    TenantState build() override { return std::nullopt; }

    // Publishes the stored configuration while its tenant token is valid;
    // otherwise deletes what is stored.
    QCoro::Task<> hydrate();
    // Looks the restaurant ID up (trimmed, upper-cased) and stores the answer.
    // Throws FormatError with the message to show, or the HTTP client's error.
    QCoro::Task<> resolve(QString restaurantId);
    // Re-reads the current tenant from its bootstrap address; keeps the tenant
    // token and its expiry. Offline it changes nothing.
    QCoro::Task<> refresh();
    // Forgets the tenant and the session, unless queued writes or POS drafts
    // wait in the local database.
    QCoro::Task<> changeRestaurant();

    // The installation's id, created on first use and never changed.
    QCoro::Task<QString> installationId();

private:
    QCoro::Task<> save(TenantConfiguration configuration);
    QCoro::Task<> invalidate();
};

inline const NotifierProvider<TenantController> tenantControllerProvider { "tenantControllerProvider" };

} // namespace dovrenta
