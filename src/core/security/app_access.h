#pragma once

#include "features/auth/data/app_user.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace dovrenta {

// Which screens (by route name) a signed-in user may open, and where the user
// starts. Pure functions of the user and two fixed tables.
class AppAccess {
public:
    AppAccess() = delete;

    // No route name, the profile routes and routes without permissions are open
    // to everyone; any other route needs one of its permissions. A staff
    // directory's create and edit forms also need the right to grant the
    // directory's role.
    static bool canOpenRoute(const AppUser& user, const std::optional<QString>& routeName);
    // The permissions of which any one opens the route; empty for open routes.
    static QStringList permissionsForRoute(const QString& routeName);
    static QString homeRouteName(const AppUser& user);
    static QString homePath(const AppUser& user);
    // The start path of a route name; "/login" for names without one.
    static QString pathForRoute(const QString& routeName);
};

} // namespace dovrenta
