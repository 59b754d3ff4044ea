#pragma once

#include "sandbox_router.h"
#include "sandbox_sessions.h"
#include "settings_routes.h"

#include <QUrl>

#include <functional>

namespace dovrenta::sandbox {

// Tenant discovery: POST "/tenants/resolve" (restaurant ID -> configuration
// with a fresh tenant token) and GET "/tenant/bootstrap" (the configuration of
// the tenant token's restaurant). `baseUrl` gives the service's API address,
// which the configurations name as the tenant's own.
void addTenantRoutes(SandboxRouter& router, SandboxSessions& sessions, std::function<QUrl()> baseUrl);

// Sign-in and session upkeep under "/auth": phone check, one-time code start
// and verification (the code is printed to the console in place of the
// message service), demo sign-in, token refresh and sign-out. Each user
// record carries the member's permissions as the restaurant's roles give them.
void addAuthRoutes(SandboxRouter& router, SandboxSessions& sessions, MemberPermissions permissions);

// The service's user record of a member of staff, with the permissions the member holds.
Json userJson(const SandboxStaffMember& member, const QSet<QString>& permissions);

} // namespace dovrenta::sandbox
