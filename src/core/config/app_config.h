#pragma once

#include "core/config/app_config_options.h"

#include <QString>

#include <optional>

namespace dovrenta {

// The build-time configuration and every address derived from it and from the
// current tenant's API address. Nothing is cached: each read derives its value
// afresh, so a new tenant address counts from the next read. Texts come back
// without a trailing "/". Each function reads this build's options unless a
// caller (a test) passes others.
class AppConfig {
public:
    AppConfig() = delete;

    // The tenant's API base URL, set by the tenant state whenever it publishes
    // a configuration and cleared when the tenant is forgotten. UI thread only.
    static QString runtimeApiBaseUrl();
    static void setRuntimeApiBaseUrl(const QString& url);
    static void clearRuntimeApiBaseUrl();

    // The build-time API base URL without trailing slashes; http on one of the
    // service's known hosts becomes https.
    static QString normalizeApiBaseUrl(const AppConfigOptions& options = AppConfigOptions::compiled());
    // `address` with https instead of http when it is on one of the service's
    // known hosts; any other address as it is.
    static QString upgradedOnKnownHost(
        const QString& address, const AppConfigOptions& options = AppConfigOptions::compiled());
    // The tenant's address when one is set, else normalizeApiBaseUrl().
    static QString apiBaseUrl(const AppConfigOptions& options = AppConfigOptions::compiled());
    // Scheme, host and a non-default port of apiBaseUrl(), such as https://host:8443.
    static QString backendBaseUrl(const AppConfigOptions& options = AppConfigOptions::compiled());
    // The base that table links append "/open/tables/<id>" to.
    static QString tableLauncherBaseUrl(const AppConfigOptions& options = AppConfigOptions::compiled());

    static QString reverbHost(const AppConfigOptions& options = AppConfigOptions::compiled());
    // A TCP port, 1 to 65535; nothing for any other option value.
    static std::optional<int> reverbPort(const AppConfigOptions& options = AppConfigOptions::compiled());
    static bool reverbUseTls(const AppConfigOptions& options = AppConfigOptions::compiled());
    static QString reverbAppKey(const AppConfigOptions& options = AppConfigOptions::compiled());
    static bool hasRealtimeConfig(const AppConfigOptions& options = AppConfigOptions::compiled());

    // The map tiles' address template ({z}, {x}, {y}), their attribution page,
    // the place search's and the driving directions' base addresses (without
    // a trailing "/"), and the User-Agent that names the application to them.
    static QString mapTileUrlTemplate(const AppConfigOptions& options = AppConfigOptions::compiled());
    static QString mapAttributionUrl(const AppConfigOptions& options = AppConfigOptions::compiled());
    static QString placeSearchBaseUrl(const AppConfigOptions& options = AppConfigOptions::compiled());
    static QString directionsBaseUrl(const AppConfigOptions& options = AppConfigOptions::compiled());
    // The web map whose place links the customer location form writes (no trailing "/").
    static QString webMapBaseUrl(const AppConfigOptions& options = AppConfigOptions::compiled());
    static QString mapUserAgent(const AppConfigOptions& options = AppConfigOptions::compiled());

    // The host name on which (and under which) tenant addresses are trusted.
    static QString serviceDomain(const AppConfigOptions& options = AppConfigOptions::compiled());
};

} // namespace dovrenta
