#include "core/config/app_config_options.h"

#include "dovrenta/build_options.h"

namespace dovrenta {

namespace {

QString option(std::string_view value)
{
    return QString::fromUtf8(value.data(), qsizetype(value.size())).trimmed();
}

AppConfigOptions readCompiledOptions()
{
    namespace build = build_options;
    AppConfigOptions options {
        .apiBaseUrl = option(build::apiBaseUrl),
        .reverbHost = option(build::reverbHost),
        .reverbPort = option(build::reverbPort),
        .reverbScheme = option(build::reverbScheme),
        .reverbAppKey = option(build::reverbAppKey),
        .tableLauncherBaseUrl = option(build::tableLauncherBaseUrl),
        .firebaseApiKey = option(build::firebaseApiKey),
        .firebaseAppId = option(build::firebaseAppId),
        .firebaseMessagingSenderId = option(build::firebaseMessagingSenderId),
        .firebaseProjectId = option(build::firebaseProjectId),
        .firebaseStorageBucket = option(build::firebaseStorageBucket),
        .serviceDomain = option(build::serviceDomain).toLower(),
        .knownServiceHosts = {},
        .mapTileUrlTemplate = option(build::mapTileUrlTemplate),
        .mapAttributionUrl = option(build::mapAttributionUrl),
        .placeSearchBaseUrl = option(build::placeSearchBaseUrl),
        .directionsBaseUrl = option(build::directionsBaseUrl),
        .webMapBaseUrl = option(build::webMapBaseUrl),
        .appIdentifier = option(build::appIdentifier),
    };
    for (const std::string_view host : build::knownServiceHosts) {
        options.knownServiceHosts.append(option(host).toLower());
    }
    return options;
}

} // namespace

const AppConfigOptions& AppConfigOptions::compiled()
{
    static const AppConfigOptions options = readCompiledOptions();
    return options;
}

} // namespace dovrenta
