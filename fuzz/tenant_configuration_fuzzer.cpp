// The restaurant's configuration, as discovery answers it and as it is stored:
// whatever is accepted only sends the tenant token and the logo request to
// https addresses on the service domain, and reads back as itself.

#include "core/utils/format_error.h"
#include "features/tenant/data/tenant_configuration.h"
#include "fuzz_support.h"

#include <QUrl>

using namespace dovrenta;
using fuzz::require;

namespace {

const QString serviceDomain = QStringLiteral("dovrenta.app");

bool isOnServiceDomain(const QUrl& url)
{
    return url.host() == serviceDomain || url.host().endsWith(u'.' + serviceDomain);
}

void checkApiAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    require(url.isValid() && url.scheme() == u"https", "an accepted API address is https");
    require(isOnServiceDomain(url), "an accepted API address is on the service domain");
    require(
        url.port() == -1 && url.userInfo().isEmpty(), "an accepted API address names no port and no user");
    require(url.path() == u"/api/v1" && !url.hasQuery() && !url.hasFragment(),
        "an accepted API address is the API root");
    require(TenantConfiguration::validateBaseUrl(address, serviceDomain) == address,
        "a normalised address stays as it is");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    try {
        checkApiAddress(TenantConfiguration::validateBaseUrl(QString::fromUtf8(bytes), serviceDomain));
    } catch (const FormatError&) {
        // Not an address of the service, as documented.
    }

    const std::optional<Json> object = json::parse(bytes);
    if (!object) {
        return 0;
    }
    try {
        const TenantConfiguration configuration = TenantConfiguration::fromJson(*object, serviceDomain);
        checkApiAddress(configuration.apiBaseUrl());
        if (const std::optional<QString>& logo = configuration.logoUrl()) {
            const QUrl url(*logo, QUrl::StrictMode);
            require(url.scheme() == u"https" && isOnServiceDomain(url),
                "an accepted logo is https on the service domain");
            require(url.port() == -1 || url.port() == 443, "an accepted logo address names no other port");
        }
        require(TenantConfiguration::fromJson(configuration.toJson(), serviceDomain) == configuration,
            "a stored configuration reads back as itself");
    } catch (const FormatError&) {
        // Refused as a whole (JsonTypeError is a FormatError too), as documented.
    }
    return 0;
}
