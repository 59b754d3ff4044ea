#pragma once

#include "sandbox_records.h"
#include "sandbox_router.h"
#include "sandbox_sessions.h"

namespace dovrenta::sandbox {

// The restaurant's data for signed-in staff: orders and customers page by
// page, customer locations, expenses, the three staff directories and the
// two dashboards; and the creation of orders, customers and expenses and the
// update of a customer, a customer's locations and their creation.
void addRecordRoutes(SandboxRouter& router, SandboxSessions& sessions, SandboxRecords& records);

} // namespace dovrenta::sandbox
