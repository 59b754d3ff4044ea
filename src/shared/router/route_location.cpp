/*
 * Turns location text into a path and query, paths into routes, and route names back into paths.
 * Paths stay percent-encoded throughout; decoding happens only when a segment is taken as a
 * parameter, and namedLocation encodes values again so that both directions agree.
 */
#include "shared/router/route_location.h"

#include <QUrl>
#include <QUrlQuery>

namespace dovrenta {

namespace {

// Empty parts are dropped, so "/admin//orders/" gives the same two segments as "/admin/orders",
// and "/" gives none.
QStringList segmentsOf(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool isParameter(const QString& segment)
{
    return segment.startsWith(QLatin1Char(':'));
}

// The decoded value of a path segment, or none when it may not stand as an id.
std::optional<QString> parameterValue(const QString& segment)
{
    // Decoded before the checks, so an encoded slash is caught too: "a%2Fb" becomes "a/b" and is
    // refused.
    const QString value = QUrl::fromPercentEncoding(segment.toUtf8());
    if (value.isEmpty() || value == u"." || value == u".." || value.contains(QLatin1Char('/'))
        || value.contains(QLatin1Char('\\'))) {
        return std::nullopt;
    }
    return value;
}

std::optional<RouteParameters> matchPattern(const QStringList& pattern, const QStringList& segments)
{
    if (pattern.size() != segments.size()) {
        return std::nullopt;
    }
    RouteParameters parameters;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (isParameter(pattern[i])) {
            const auto value = parameterValue(segments[i]);
            if (!value) {
                return std::nullopt;
            }
            // The key is the pattern segment without its colon: ":tableId" against "t1" stores
            // tableId = "t1".
            parameters.insert(pattern[i].mid(1), *value);
        } else if (pattern[i] != segments[i]) {
            return std::nullopt;
        }
    }
    return parameters;
}

} // namespace

RouteLocation RouteLocation::parse(const QString& location)
{
    const qsizetype queryStart = location.indexOf(QLatin1Char('?'));
    QString rawPath = queryStart < 0 ? location : location.left(queryStart);
    const qsizetype fragmentStart = rawPath.indexOf(QLatin1Char('#'));
    if (fragmentStart >= 0) {
        rawPath.truncate(fragmentStart);
    }
    RouteLocation result;
    // Empty text becomes "/", and "login" becomes "/login".
    result.path = rawPath.startsWith(QLatin1Char('/')) ? rawPath : QLatin1Char('/') + rawPath;
    if (queryStart >= 0) {
        QString rawQuery = location.mid(queryStart + 1);
        const qsizetype queryFragment = rawQuery.indexOf(QLatin1Char('#'));
        if (queryFragment >= 0) {
            rawQuery.truncate(queryFragment);
        }
        const QUrlQuery query(rawQuery);
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
            // QMap::insert would replace an earlier value, so this test is what keeps the first:
            // "a=1&a=2" gives a = "1".
            if (!result.query.contains(key)) {
                result.query.insert(key, value);
            }
        }
    }
    return result;
}

QString RouteLocation::toString() const
{
    if (query.isEmpty()) {
        return path;
    }
    QStringList pairs;
    for (auto it = query.constBegin(); it != query.constEnd(); ++it) {
        // Keys and values are encoded separately, so an "&" or "=" inside them cannot split a
        // pair. Pairs come out in key order, not in the order they were read.
        pairs.append(QString::fromUtf8(QUrl::toPercentEncoding(it.key())) + QLatin1Char('=')
            + QString::fromUtf8(QUrl::toPercentEncoding(it.value())));
    }
    return path + QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}

std::optional<RouteMatch> matchAppRoute(const QString& path)
{
    const QStringList segments = segmentsOf(path);
    for (const AppRoute& route : appRoutes()) {
        if (auto parameters = matchPattern(segmentsOf(route.path), segments)) {
            return RouteMatch { &route, std::move(*parameters) };
        }
    }
    return std::nullopt;
}

std::optional<RouteLocation> namedLocation(
    const QString& name, const RouteParameters& pathParameters, const RouteParameters& query)
{
    const AppRoute* route = findAppRoute(name);
    if (route == nullptr) {
        return std::nullopt;
    }
    QStringList segments;
    for (const QString& segment : segmentsOf(route->path)) {
        if (!isParameter(segment)) {
            segments.append(segment);
            continue;
        }
        // A missing key gives an empty string here, so missing and empty values are refused alike.
        const QString value = pathParameters.value(segment.mid(1));
        if (value.isEmpty()) {
            return std::nullopt;
        }
        // A value such as "a b" is written as "a%20b" and stays one segment.
        segments.append(QString::fromUtf8(QUrl::toPercentEncoding(value)));
    }
    return RouteLocation { QLatin1Char('/') + segments.join(QLatin1Char('/')), query };
}

} // namespace dovrenta
