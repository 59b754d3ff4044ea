#pragma once

#include "sandbox_records.h"
#include "sandbox_router.h"
#include "sandbox_sessions.h"
#include "settings_routes.h"

namespace dovrenta::sandbox {

// GET "/reports/daily": the restaurant's figures of a range of business days
// (India calendar dates, "start_date" to "end_date", both included), from its
// orders and expenses, optionally of one agent ("agent_id"). Needs
// "reports.view"; a member holding only "reports.view_shift" gets their own
// figures. Amounts are summed in whole paise.
void addReportRoutes(
    SandboxRouter& router, SandboxSessions& sessions, SandboxRecords& records, MemberPermissions permissions);

} // namespace dovrenta::sandbox
