/*
 * Decides from the path and the user alone; the query plays no part. Access is asked by route
 * name, so a path is matched against the route table first.
 */
#include "shared/router/route_guard.h"

#include "core/security/app_access.h"

namespace dovrenta {

namespace {

bool isSignInPath(const QString& path)
{
    return path == u"/login" || path == u"/otp";
}

QString profilePath(const AppUser& user)
{
    return AppAccess::pathForRoute(
        user.isBackOffice() ? RouteNames::adminProfile : RouteNames::deliveryProfile);
}

} // namespace

bool guardOpensRoute(const QString& routeName, const AppUser& user)
{
    // No parameters are passed, so a route with a ":name" part gets no location and the answer is
    // false.
    const std::optional<RouteLocation> location = namedLocation(routeName);
    return location && !appRouteGuard(*location, user);
}

bool isPublicPath(const QString& path)
{
    return path == u"/splash" || isSignInPath(path);
}

std::optional<QString> appRouteGuard(const RouteLocation& location, const std::optional<AppUser>& user)
{
    if (!user) {
        return isPublicPath(location.path) ? std::nullopt : std::optional<QString>(QStringLiteral("/login"));
    }
    if (isSignInPath(location.path)) {
        return AppAccess::homePath(*user);
    }
    const auto match = matchAppRoute(location.path);
    // A path that matches no route stands, since there is no name to check.
    if (!match || AppAccess::canOpenRoute(*user, match->route->name)) {
        return std::nullopt;
    }
    const QString home = AppAccess::homePath(*user);
    // Checked first because redirecting to a closed home would bring the guard back to the same
    // answer.
    const auto homeMatch = matchAppRoute(home);
    if (homeMatch && !AppAccess::canOpenRoute(*user, homeMatch->route->name)) {
        return profilePath(*user);
    }
    return home;
}

} // namespace dovrenta
