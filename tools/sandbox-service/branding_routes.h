#pragma once

#include "sandbox_router.h"
#include "sandbox_store.h"

namespace dovrenta::sandbox {

// The restaurants' logo images, each at the path its tenant names (the
// configurations' "branding"."logo_url"); one built-in PNG serves them all.
void addBrandingRoutes(SandboxRouter& router, const SandboxStore& store);

} // namespace dovrenta::sandbox
