/*
 * Builds the branding object on the engine's channels and wraps its two coroutines in plain
 * functions, so the tenant state can run them without knowing the branding class.
 */
#include "features/tenant/application/tenant_branding_provider.h"

#include "core/engine/engine_context_provider.h"
#include "features/tenant/application/tenant_controller.h"

namespace dovrenta {

const Provider<std::shared_ptr<TenantBranding>> tenantBrandingProvider { "tenantBrandingProvider",
    [](Ref& ref) {
        return std::make_shared<TenantBranding>(MethodChannel(ref.watch(engineContextProvider).channels,
            TenantBranding::channelName, ChannelSide::Application));
    } };

const Provider<TenantBrandingOperations> tenantBrandingCacheProvider { "tenantBrandingCacheProvider",
    [](Ref& ref) {
        // Both functions below hold a share of this object, so it stays alive while a copy of the
        // operations is in use, even across a wait.
        const std::shared_ptr<TenantBranding> branding = ref.watch(tenantBrandingProvider);
        return TenantBrandingOperations {
            .cache =
                [branding](const TenantConfiguration& configuration, std::shared_ptr<HttpClient> client) {
                    return branding->cache(configuration, std::move(client));
                },
            .restore
            = [branding](
                  const TenantConfiguration& configuration) { return branding->restore(configuration); },
        };
    } };

} // namespace dovrenta
