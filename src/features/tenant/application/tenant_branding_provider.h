#pragma once

#include "core/state/providers.h"
#include "features/tenant/application/tenant_branding.h"

#include <memory>

namespace dovrenta {

// The restaurant's branding over the branding channel of the engine; the
// tenant state runs it through tenantBrandingCacheProvider (tenant_controller.h).
extern const Provider<std::shared_ptr<TenantBranding>> tenantBrandingProvider;

} // namespace dovrenta
