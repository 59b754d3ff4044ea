#pragma once

#include "shared/router/app_routes.h"

#include <QMap>
#include <QString>

#include <optional>

namespace dovrenta {

using RouteParameters = QMap<QString, QString>;

// A location as the router handles it: a path ("/admin/tables/t1") and its
// query parameters (the first value of each key, decoded).
struct RouteLocation {
    QString path;
    RouteParameters query;

    // Reads "<path>?<query>"; a location without a leading "/" gets one.
    static RouteLocation parse(const QString& location);
    // The location text: the path as it is (encoded), the query percent-encoded.
    QString toString() const;

    bool operator==(const RouteLocation&) const = default;
};

// The route that a path opens, with the values of its path parameters.
struct RouteMatch {
    const AppRoute* route = nullptr;
    RouteParameters pathParameters;
};

// The first route, in the table's order, whose pattern matches the whole path;
// none when no route does. Letter case counts. A parameter takes one non-empty
// segment, percent-decoded; a segment that decodes to "." or "..", or holds a
// "/" or "\", matches no parameter (screens build service paths from them).
std::optional<RouteMatch> matchAppRoute(const QString& path);

// The location of the named route with its parameters filled in and the
// query appended; none for an unknown name or a missing parameter.
std::optional<RouteLocation> namedLocation(
    const QString& name, const RouteParameters& pathParameters = {}, const RouteParameters& query = {});

} // namespace dovrenta
