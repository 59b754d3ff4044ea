#pragma once

#include "core/utils/map_coordinates.h"

#include <QHashFunctions>
#include <QPointF>
#include <QString>

namespace dovrenta {

// A raster tile of the Web-Mercator grid: 2^zoom columns and rows of 256 px.
struct TileKey {
    int zoom = 0;
    int x = 0;
    int y = 0;

    bool operator==(const TileKey&) const = default;
};

inline size_t qHash(const TileKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.zoom, key.x, key.y);
}

namespace WebMercator {

inline constexpr int tileSize = 256;
inline constexpr double maxLatitude = 85.0511287798066;

// The width (and height) of the whole world in pixels at `zoom`.
double worldSize(int zoom);
// The world pixel of a position at `zoom` (latitudes clamped to the grid).
QPointF project(const MapCoordinates& position, int zoom);
// The position of a world pixel at `zoom`.
MapCoordinates unproject(const QPointF& pixel, int zoom);
// The tile's address: `urlTemplate` with {z}, {x} and {y} filled in.
QString tileUrl(const QString& urlTemplate, const TileKey& key);

} // namespace WebMercator

} // namespace dovrenta
