#pragma once

#include "core/utils/map_coordinates.h"
#include "features/auth/data/app_user.h"
#include "features/customers/data/customer_location.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace dovrenta {

class AppRouter;

// What the customer screens share: the mode they show, the map links and
// coordinates they write, and the rows of a customer or a location.
namespace customer_views {

// Back-office mode for a signed-in member who is not a delivery agent;
// delivery mode (read-only) otherwise.
bool isBackOfficeMode(const std::optional<AppUser>& user);

// The web map search of a place: the web map service, "/maps/search/" and
// "?api=1&query=<lat>,<lng>" in the shortest decimal form of each.
QString mapSearchLink(double latitude, double longitude);

// A link to the place on the public web map, written so that
// coordinatesFromMapText reads it back: "?mlat=..&mlon=..#map=18/<lat>/<lng>".
QString webMapLink(double latitude, double longitude);

// "<lat>, <lng>" with seven decimals each.
QString fixedCoordinates(double latitude, double longitude);

// Opens the map picker page at `initial` and answers the place it was left
// with, or none.
QCoro::Task<std::optional<MapPickedLocation>> pickOnMap(QPointer<AppRouter> router, MapPickerInitial initial);

// The first location flagged default, else the first location; empty for none.
QString effectiveDefaultLocationId(const QList<CustomerLocation>& locations);

// A label of one line that elides what does not fit (its tooltip keeps the whole text).
QLabel* rowLine(const QString& objectName, bool title);

} // namespace customer_views

} // namespace dovrenta
