#pragma once

#include <QStringList>

class QWidget;

namespace dovrenta {

class ShellServices;
struct RouteEntry;

// The screen that a feature builds for a route entry, or none where the route
// still shows a plain page in the frame.
QWidget* buildFeatureScreen(ShellServices& shell, const RouteEntry& entry);

// The names of the routes that a feature builds a screen for.
QStringList featureScreenRouteNames();

} // namespace dovrenta
