#pragma once

#include "sandbox_router.h"
#include "sandbox_sessions.h"
#include "settings_routes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace dovrenta::sandbox {

// What a member of staff needs for one write endpoint: any one of `anyOf`,
// the permissions the application checks before it offers the same action.
// An empty list leaves the endpoint to every signed-in member (or, for the
// sign-in endpoints, to anyone). `ownerOnly` endpoints are the owner's alone.
struct RouteRight {
    QByteArray method;
    QString pattern; // as registered, for example "/api/v1/kitchens/{id}"
    QStringList anyOf;
    bool ownerOnly = false;
};

// Every write endpoint of the service with what it needs. The one place that
// says who may change what; handlers check only what depends on the record
// they change (an eat-in order, the caller's own delivery, a role's rank).
const std::vector<RouteRight>& routeRights();
// The entry of the endpoint registered as `method` `pattern`; nullptr when the table has none.
const RouteRight* routeRightOf(const QByteArray& method, const QString& pattern);

// Refuses, with 403 before the handler runs, a signed-in member who does not
// meet the route's right. A request without a valid session reaches the
// handler, which answers it as such.
void guardRoutes(SandboxRouter& router, const SandboxSessions& sessions, MemberPermissions permissions);

} // namespace dovrenta::sandbox
