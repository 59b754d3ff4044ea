#pragma once

#include "pos_store.h"
#include "pusher_server.h"
#include "sandbox_records.h"
#include "sandbox_router.h"
#include "sandbox_sessions.h"
#include "settings_routes.h"

namespace dovrenta::sandbox {

// The staff expenses of `records` for signed-in staff: GET "/expenses" lists
// them all to members who may update staff records, and to the others the
// ones booked for or recorded by them; POST "/expenses" records one for the caller, or for another
// member of the restaurant when the caller may update staff records. A new
// expense needs "expenses.create_own", a known kind, an amount above zero,
// a readable date when one is given and, when it names one, a known order
// (taken at the POS or not);
// the service notes who recorded it and tells the restaurant's devices that
// the expenses and the figures built on them changed.
void addExpenseRoutes(SandboxRouter& router, SandboxSessions& sessions, SandboxRecords& records,
    PosStore& pos, PusherServer& pusher, MemberPermissions permissions);

} // namespace dovrenta::sandbox
