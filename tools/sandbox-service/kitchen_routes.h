#pragma once

#include "pos_store.h"
#include "pusher_server.h"
#include "sandbox_router.h"
#include "sandbox_sessions.h"
#include "settings_routes.h"

namespace dovrenta::sandbox {

// The kitchen's tickets (those of the POS orders in `store`) and chefs for
// signed-in staff: the list ("include_history" = "true" adds the served
// ones), accept, ready, serve, printed, print-failed, chef assignment and
// item checks, each allowed by the member's `permissions` and checked
// against the ticket's status. Every change is announced on the restaurant's
// operations channel as "operations.changed" for the domain "kitchen".
void addKitchenRoutes(SandboxRouter& router, SandboxSessions& sessions, PosStore& store, PusherServer& pusher,
    MemberPermissions permissions);

} // namespace dovrenta::sandbox
