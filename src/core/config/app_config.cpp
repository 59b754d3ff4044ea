#include "core/config/app_config.h"

#include <QUrl>

namespace dovrenta {

namespace {

QString& runtimeApiBaseUrlValue()
{
    static QString value;
    return value;
}

QString withoutTrailingSlashes(QString text)
{
    while (text.endsWith(u'/')) {
        text.chop(1);
    }
    return text;
}

int defaultPort(const QString& scheme)
{
    if (scheme == u"https" || scheme == u"wss") {
        return 443;
    }
    if (scheme == u"http" || scheme == u"ws") {
        return 80;
    }
    return -1;
}

} // namespace

QString AppConfig::runtimeApiBaseUrl()
{
    return runtimeApiBaseUrlValue();
}

void AppConfig::setRuntimeApiBaseUrl(const QString& url)
{
    runtimeApiBaseUrlValue() = url;
}

void AppConfig::clearRuntimeApiBaseUrl()
{
    runtimeApiBaseUrlValue().clear();
}

QString AppConfig::normalizeApiBaseUrl(const AppConfigOptions& options)
{
    return upgradedOnKnownHost(withoutTrailingSlashes(options.apiBaseUrl.trimmed()), options);
}

QString AppConfig::upgradedOnKnownHost(const QString& address, const AppConfigOptions& options)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"http" || !options.knownServiceHosts.contains(url.host())) {
        return address;
    }
    // The text starts with its scheme; keep everything after it as written.
    const qsizetype schemeEnd = address.indexOf(u':');
    return QStringLiteral("https") + address.mid(schemeEnd);
}

QString AppConfig::apiBaseUrl(const AppConfigOptions& options)
{
    const QString runtime = runtimeApiBaseUrl();
    return runtime.isEmpty() ? normalizeApiBaseUrl(options) : runtime;
}

QString AppConfig::backendBaseUrl(const AppConfigOptions& options)
{
    const QString api = apiBaseUrl(options);
    const QUrl url(api, QUrl::StrictMode);
    if (url.isValid() && !url.host().isEmpty()) {
        QUrl origin;
        origin.setScheme(url.scheme());
        origin.setHost(url.host());
        if (url.port() != -1 && url.port() != defaultPort(url.scheme())) {
            origin.setPort(url.port());
        }
        return origin.toString();
    }
    for (const QString& suffix : { QStringLiteral("/api/v1/"), QStringLiteral("/api/v1") }) {
        if (api.endsWith(suffix)) {
            return api.chopped(suffix.size());
        }
    }
    return api;
}

QString AppConfig::tableLauncherBaseUrl(const AppConfigOptions& options)
{
    const QString configured = options.tableLauncherBaseUrl.trimmed();
    return configured.isEmpty() ? backendBaseUrl(options) : withoutTrailingSlashes(configured);
}

QString AppConfig::reverbHost(const AppConfigOptions& options)
{
    const QString configured = options.reverbHost.trimmed();
    if (!configured.isEmpty()) {
        return configured;
    }
    const QUrl url(apiBaseUrl(options), QUrl::StrictMode);
    return url.isValid() ? url.host() : QString();
}

std::optional<int> AppConfig::reverbPort(const AppConfigOptions& options)
{
    bool ok = false;
    const int port = options.reverbPort.trimmed().toInt(&ok, 10);
    if (!ok || port < 1 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

bool AppConfig::reverbUseTls(const AppConfigOptions& options)
{
    const QString scheme = options.reverbScheme.trimmed().toLower();
    if (scheme == u"ws" || scheme == u"http") {
        return false;
    }
    if (scheme == u"wss" || scheme == u"https") {
        return true;
    }
    return QUrl(apiBaseUrl(options), QUrl::StrictMode).scheme() == u"https";
}

QString AppConfig::reverbAppKey(const AppConfigOptions& options)
{
    return options.reverbAppKey.trimmed();
}

bool AppConfig::hasRealtimeConfig(const AppConfigOptions& options)
{
    return !reverbAppKey(options).isEmpty() && !reverbHost(options).trimmed().isEmpty();
}

QString AppConfig::serviceDomain(const AppConfigOptions& options)
{
    return options.serviceDomain.trimmed().toLower();
}

QString AppConfig::mapTileUrlTemplate(const AppConfigOptions& options)
{
    return options.mapTileUrlTemplate.trimmed();
}

QString AppConfig::mapAttributionUrl(const AppConfigOptions& options)
{
    return options.mapAttributionUrl.trimmed();
}

QString AppConfig::placeSearchBaseUrl(const AppConfigOptions& options)
{
    return withoutTrailingSlashes(options.placeSearchBaseUrl.trimmed());
}

QString AppConfig::directionsBaseUrl(const AppConfigOptions& options)
{
    return withoutTrailingSlashes(options.directionsBaseUrl.trimmed());
}

QString AppConfig::webMapBaseUrl(const AppConfigOptions& options)
{
    return withoutTrailingSlashes(options.webMapBaseUrl.trimmed());
}

QString AppConfig::mapUserAgent(const AppConfigOptions& options)
{
    return options.appIdentifier.trimmed();
}

} // namespace dovrenta
