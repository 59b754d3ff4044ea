#pragma once

#include "shared/router/app_router.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace dovrenta {

class ShellServices;

// The screen of a router entry: the route's own screen, a plain page in the
// frame with the route's title for screens still to come, or the router's
// error page for a location without a route.
QWidget* buildRouteScreen(ShellServices& shell, const RouteEntry& entry);

// The English title of a route's page (the route's name when it has none).
QString routeTitle(const QString& routeName);

// The names of the routes that have a title.
QStringList titledRouteNames();

} // namespace dovrenta
