#pragma once

#include "pos_store.h"
#include "pusher_server.h"
#include "sandbox_records.h"
#include "sandbox_router.h"
#include "sandbox_sessions.h"
#include "settings_routes.h"

namespace dovrenta::sandbox {

// The point of sale for signed-in staff: the start-up data, shifts, orders
// with their kitchen tickets, bills and their payments (bill_routes.h), table
// status, sessions and history, the table locks (published on the
// restaurant's "pos.table-locks" channel, expiring 30 s after their last
// renewal) and the drafts. A table status is set only by a member whose
// `permissions` allow that move, and a table is freed only once the bills and
// orders of its current session are paid (or the orders cancelled).
void addPosRoutes(SandboxRouter& router, SandboxSessions& sessions, PosStore& store, SandboxRecords& records,
    PusherServer& pusher, MemberPermissions permissions);

// An edit on the orders list of an order taken at the POS (`edited`, the order
// with the values of `body`) takes its lines as Update KOT does: a line the
// order had keeps its id and kitchen state, new ones go to the kitchen in
// tickets of their own, lines the POS would refuse are refused, and the order
// is priced by its lines as the POS prices it (its tax on top). The lines
// of an order whose table has been freed do not change. Nothing for an order
// taken elsewhere or a body without lines.
std::optional<SandboxReply> takePosLines(
    TenantPos& pos, const SandboxTenant& tenant, const Json& order, const Json& body, Json& edited);

} // namespace dovrenta::sandbox
