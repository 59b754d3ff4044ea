#pragma once

#include "pos_store.h"
#include "pusher_server.h"
#include "sandbox_records.h"
#include "sandbox_router.h"
#include "sandbox_sessions.h"
#include "settings_routes.h"

namespace dovrenta::sandbox {

// The point of sale for signed-in staff: the start-up data, shifts, orders
// with their kitchen tickets, bills (tax from the tax profile, rounded to the
// rupee) and their payments, table status, sessions and history, the table
// locks (published on the restaurant's "pos.table-locks" channel, expiring
// 30 s after their last renewal) and the drafts. Bills of delivery orders
// ("/orders/{id}/bill") read the orders of `records`. A table status is set
// only by a member whose `permissions` allow that move.
void addPosRoutes(SandboxRouter& router, SandboxSessions& sessions, PosStore& store, SandboxRecords& records,
    PusherServer& pusher, MemberPermissions permissions);

} // namespace dovrenta::sandbox
