#pragma once

#include "sandbox_records.h"
#include "sandbox_router.h"
#include "sandbox_sessions.h"

namespace dovrenta::sandbox {

// The customers of the restaurant and their delivery locations for signed-in
// staff: the customers page by page (searched by name or mobile number), the
// locations of all customers or of one; the creation and update of customers
// and locations, and making a location the default or deleting it (each with
// its permissions, route_rights.h). A customer's default location is its only one.
void addCustomerRoutes(SandboxRouter& router, SandboxSessions& sessions, SandboxRecords& records);

} // namespace dovrenta::sandbox
