#include "features/map/presentation/web_mercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dovrenta::WebMercator {

double worldSize(int zoom)
{
    return std::ldexp(double(tileSize), zoom);
}

QPointF project(const MapCoordinates& position, int zoom)
{
    const double size = worldSize(zoom);
    const double latitude = std::clamp(position.latitude, -maxLatitude, maxLatitude) * std::numbers::pi / 180;
    const double x = (position.longitude + 180) / 360 * size;
    const double y
        = (1 - std::log(std::tan(latitude) + 1 / std::cos(latitude)) / std::numbers::pi) / 2 * size;
    return { x, y };
}

MapCoordinates unproject(const QPointF& pixel, int zoom)
{
    const double size = worldSize(zoom);
    const double longitude = pixel.x() / size * 360 - 180;
    const double latitude
        = std::atan(std::sinh(std::numbers::pi * (1 - 2 * pixel.y() / size))) * 180 / std::numbers::pi;
    return { latitude, longitude };
}

QString tileUrl(const QString& urlTemplate, const TileKey& key)
{
    QString url = urlTemplate;
    url.replace(QStringLiteral("{z}"), QString::number(key.zoom));
    url.replace(QStringLiteral("{x}"), QString::number(key.x));
    url.replace(QStringLiteral("{y}"), QString::number(key.y));
    return url;
}

} // namespace dovrenta::WebMercator
