#pragma once

#include "features/auth/data/app_user.h"
#include "shared/router/route_location.h"

#include <optional>

namespace dovrenta {

// The router's guard: where a location goes instead, or none when it stands.
// - Nobody signed in: every path but "/splash", "/login" and "/otp" goes to "/login".
// - Signed in, on "/login" or "/otp": the user's home path.
// - Signed in, on a route the user may not open: the user's home path (or, when
//   the home route itself is closed to the user, the profile path, which is
//   always open).
std::optional<QString> appRouteGuard(const RouteLocation& location, const std::optional<AppUser>& user);

// Whether the guard lets `user` stay on the start page of the named route; a
// link to that page is offered only then.
bool guardOpensRoute(const QString& routeName, const AppUser& user);

// Whether a path is open without signing in.
bool isPublicPath(const QString& path);

} // namespace dovrenta
