#pragma once

#include "features/auth/data/app_role.h"
#include "shared/router/route_names.h"

#include <QString>

#include <optional>
#include <span>

namespace dovrenta {

// One named route: a path pattern of literal segments and ":name" parameters
// (each matching one non-empty segment), and either a screen or a fixed
// redirect to another path.
struct AppRoute {
    QString name;
    QString path;
    std::optional<QString> redirectTo;
};

// The 75 routes in their matching order: a location opens the first route
// whose pattern matches its whole path, so literal segments come before a
// parameter in the same place ("/admin/orders/ready" before "/admin/orders/:orderId").
std::span<const AppRoute> appRoutes();

// The route of `name`, or none.
const AppRoute* findAppRoute(const QString& name);

// The route a user starts on after start-up and after signing in with a code:
// chosen by the role alone.
QString roleStartRouteName(AppRole role);

} // namespace dovrenta
