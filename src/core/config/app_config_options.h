#pragma once

#include <QString>
#include <QStringList>

namespace dovrenta {

// The options fixed when the application is built (see cmake/BuildOptions.cmake),
// as text. AppConfig derives every address from them; tests pass their own.
struct AppConfigOptions {
    QString apiBaseUrl;
    QString reverbHost;
    QString reverbPort;
    QString reverbScheme;
    QString reverbAppKey;
    QString tableLauncherBaseUrl;
    QString firebaseApiKey;
    QString firebaseAppId;
    QString firebaseMessagingSenderId;
    QString firebaseProjectId;
    QString firebaseStorageBucket;
    // The service's domain: tenant API and logo addresses must lie on it.
    QString serviceDomain;
    // The service's own hosts, whose http addresses are upgraded to https.
    QStringList knownServiceHosts;
    // The outside map services: the tile address with {z}, {x} and {y}, the
    // tiles' attribution page, the place search's and the driving directions'
    // base addresses, and the identifier they are sent as the User-Agent.
    QString mapTileUrlTemplate;
    QString mapAttributionUrl;
    QString placeSearchBaseUrl;
    QString directionsBaseUrl;
    // The web map whose place links the customer location form writes.
    QString webMapBaseUrl;
    QString appIdentifier;

    // The options of this build, trimmed.
    static const AppConfigOptions& compiled();
};

} // namespace dovrenta
