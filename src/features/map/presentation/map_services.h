#pragma once

#include "core/state/providers.h"
#include "features/map/presentation/tile_source.h"

#include <QString>

#include <functional>

class QGeoPositionInfoSource;

namespace dovrenta {

// The outside services of the map picker: tiles, their attribution page and
// the place search, with the application's HTTP time-outs and trust and the
// User-Agent that names the application (never the service's tokens).
struct MapServices {
    TileSourceSettings tiles;
    QString attributionUrl;
    QString placeSearchBaseUrl;
    QString userAgent;
};

// The build's map services, with tiles cached under the user's cache folder.
extern const Provider<MapServices> mapServicesProvider;

// Makes the device's position source as a child of `parent`; none when the
// device has none.
using PositionSourceFactory = std::function<QGeoPositionInfoSource*(QObject* parent)>;
extern const Provider<PositionSourceFactory> positionSourceFactoryProvider;

} // namespace dovrenta
