#pragma once

#include "sandbox_reply.h"
#include "sandbox_router.h"
#include "sandbox_sessions.h"
#include "sandbox_store.h"
#include "settings_routes.h"

#include <functional>

namespace dovrenta::sandbox {

using StaffHandler
    = std::function<SandboxReply(const SandboxCaller&, const SandboxRequest&, const RouteParams&)>;

// "/api/v1" followed by `path`.
QString apiRoute(const char* path);

// A new UUID for a record the sandbox makes.
std::string newRecordId();

// Wraps an endpoint of signed-in staff: without a valid tenant token and
// bearer token of that tenant it answers 401.
RouteHandler forStaff(SandboxSessions& sessions, StaffHandler handler);

// The stored restaurant of a signed-in caller.
SandboxTenant& tenantOf(SandboxStore& store, const SandboxCaller& caller);

// Whether the member holds the owner's role, "super_admin".
bool isOwner(const SandboxStaffMember& member);
// Whether `caller` may give or take away the staff role `role`: the owner and
// admins every role of the staff form, a manager those below a manager,
// anybody else none.
bool mayGrantRole(const SandboxStaffMember& caller, const QString& role);

// Adding, changing and removing members of the staff directories: POST
// "/agents", "/admins" and "/receptionists", PUT and DELETE "<path>/{id}".
// The roles a caller adds or takes away must be ones the caller may grant; a
// member is changed or removed only by the owner or by a caller who may grant
// each of the member's roles; nobody removes themself; the demo restaurant is
// read-only.
// The "employees." permission of each is checked with every other route's
// (route_rights.h). A saved member signs in with the digits of the mobile number.
void addStaffRoutes(SandboxRouter& router, SandboxSessions& sessions, SandboxStore& store);

} // namespace dovrenta::sandbox
