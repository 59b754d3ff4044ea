#include "features/map/presentation/map_services.h"

#include "core/api/http_client_provider.h"
#include "core/config/app_config.h"

#include <QCryptographicHash>
#include <QGeoPositionInfoSource>
#include <QStandardPaths>

namespace dovrenta {

namespace {

// One folder per tile address, so that tiles of another service never mix in.
QString tileFolder(const QString& urlTemplate)
{
    const QByteArray name
        = QCryptographicHash::hash(urlTemplate.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/map_tiles/")
        + QString::fromLatin1(name);
}

} // namespace

const Provider<MapServices> mapServicesProvider { "mapServicesProvider",
    [](Ref& ref) {
        const QString urlTemplate = AppConfig::mapTileUrlTemplate();
        const QString userAgent = AppConfig::mapUserAgent();
        return MapServices {
            .tiles = { .urlTemplate = urlTemplate,
                .userAgent = userAgent.toUtf8(),
                .http = ref.watch(httpClientSettingsProvider),
                .diskFolder = tileFolder(urlTemplate) },
            .attributionUrl = AppConfig::mapAttributionUrl(),
            .placeSearchBaseUrl = AppConfig::placeSearchBaseUrl(),
            .userAgent = userAgent,
        };
    } };

const Provider<PositionSourceFactory> positionSourceFactoryProvider { "positionSourceFactoryProvider",
    [](Ref&) {
        return PositionSourceFactory(
            [](QObject* parent) { return QGeoPositionInfoSource::createDefaultSource(parent); });
    } };

} // namespace dovrenta
