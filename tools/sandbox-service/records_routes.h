#pragma once

#include "sandbox_records.h"
#include "sandbox_router.h"
#include "sandbox_sessions.h"

#include <vector>

namespace dovrenta::sandbox {

// The restaurant's data for signed-in staff: the three staff directories and
// the two dashboards.
void addRecordRoutes(SandboxRouter& router, SandboxSessions& sessions, SandboxRecords& records);

// The current time as the service writes it (UTC, ISO 8601 with milliseconds).
std::string nowText();

// One page of `items`, by the request's "page" (1 when absent or unreadable),
// with the envelope's pagination.
SandboxReply pageOf(const Json& items, const SandboxRequest& request, int pageSize);
// The same over `items` held elsewhere: only the page's items are copied.
SandboxReply pageOf(const std::vector<const Json*>& items, const SandboxRequest& request, int pageSize);

// What an order's delivery collected in cash, in rupees: none of a collection
// that went by UPI. A collection without its mode counts as cash.
double cashCollectedOf(const Json& order);

// The request's JSON object body, or nothing.
std::optional<Json> objectBody(const SandboxRequest& request);

} // namespace dovrenta::sandbox
