#pragma once

#include "pos_store.h"
#include "sandbox_router.h"
#include "sandbox_sessions.h"

#include <QSet>
#include <QUrl>

#include <functional>

namespace dovrenta::sandbox {

// The permissions a member of staff holds in a restaurant, with its overrides.
using MemberPermissions = std::function<QSet<QString>(const SandboxTenant&, const SandboxStaffMember&)>;

// The restaurant's settings: the store configuration with its invoice logo,
// the dining areas and tables, and the roles with the permission catalogue
// and the restaurant's overrides. Staff read them; a change of a role's
// permissions is refused unless the caller may grant that role, and when it
// would leave the owner's role without the right to manage roles. Answers the
// permissions of the members of staff, as these settings make them.
MemberPermissions addSettingsRoutes(
    SandboxRouter& router, SandboxSessions& sessions, PosStore& pos, std::function<QUrl()> baseUrl);

} // namespace dovrenta::sandbox
