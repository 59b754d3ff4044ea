#pragma once

#include "sandbox_router.h"
#include "sandbox_sessions.h"
#include "sandbox_store.h"

namespace dovrenta::sandbox {

// The menu of the signed-in staff's restaurant: "/catalog/categories" and
// "/catalog/items" listed, created and changed, with the service's refusals
// (422 for a field, 404 for an unknown id, 212 in the demo restaurant).
void addCatalogueRoutes(SandboxRouter& router, SandboxSessions& sessions, SandboxStore& store);

} // namespace dovrenta::sandbox
