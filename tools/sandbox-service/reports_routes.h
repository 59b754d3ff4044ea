#pragma once

#include "pos_store.h"
#include "sandbox_records.h"
#include "sandbox_router.h"
#include "sandbox_sessions.h"
#include "settings_routes.h"

namespace dovrenta::sandbox {

// GET "/reports/daily": the restaurant's figures of a range of business days
// (India calendar dates, "start_date" to "end_date", both included), from all
// its orders (`records` and `pos`) and expenses, optionally of one agent
// ("agent_id"). Needs "reports.view"; a member holding only
// "reports.view_shift" gets their own figures. The money of a delivered order
// is that of its collection (collectionMoneyOf): what the customer paid (the
// gross income, of which the UPI is the online income), cash, UPI to the
// store, UPI to the agent's own account, tips, what the agent holds for the
// store, and the estimated hand-over, held less expenses, in the summary and
// in each agent's line. Amounts are summed in whole paise.
void addReportRoutes(SandboxRouter& router, SandboxSessions& sessions, SandboxRecords& records, PosStore& pos,
    MemberPermissions permissions);

} // namespace dovrenta::sandbox
