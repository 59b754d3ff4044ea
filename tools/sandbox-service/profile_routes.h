#pragma once

#include "sandbox_router.h"
#include "sandbox_sessions.h"
#include "sandbox_store.h"
#include "settings_routes.h"

namespace dovrenta::sandbox {

// The signed-in member's own profile and the payment settings: PATCH
// "/profile" (name and mobile number, checked as the service checks them),
// GET "/payment-settings", PATCH "/payment-settings/me" (the member's own
// UPI account) and PATCH "/payment-settings/store" (the store's account,
// admins only). Changes are kept in `store` for the rest of the run.
void addProfileRoutes(
    SandboxRouter& router, SandboxSessions& sessions, SandboxStore& store, MemberPermissions permissions);

} // namespace dovrenta::sandbox
