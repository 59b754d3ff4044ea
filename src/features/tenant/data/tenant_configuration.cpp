/*
 * Reads a restaurant configuration from JSON and writes it back, refusing the whole object at the
 * first value that breaks a rule. Both addresses must pass one https check but follow different
 * host rules: the logo may sit at any depth below the service domain, the API at most one label
 * below it. The tenant controller stores what toJson writes and reads it again with fromJson, so a
 * stored copy meets the same checks as a fresh answer.
 */
#include "features/tenant/data/tenant_configuration.h"

#include "core/utils/format_error.h"
#include "core/utils/iso_date_time.h"

#include <QRegularExpression>
#include <QUrl>

namespace dovrenta {

namespace {

QString invalidConfiguration()
{
    return QStringLiteral("Invalid restaurant configuration.");
}

// A required string; JsonTypeError names the key when it is missing or not a string.
QString requiredString(const Json& object, std::string_view key, std::string_view path)
{
    // Looked up by `key` but reported by `path`: "id" inside the tenant object appears in the
    // error as "tenant.id".
    const Json* value = json::find(object, key);
    if (value == nullptr || !value->is_string()) {
        throw JsonTypeError(QStringLiteral("Restaurant configuration: \"%1\" must be a string.")
                                .arg(QString::fromUtf8(path.data(), qsizetype(path.size()))));
    }
    return json::textForm(*value);
}

// The returned reference leads into `object`, so it is valid only while that object lives
// unchanged.
const Json& requiredObject(const Json& object, std::string_view key)
{
    const Json* value = json::find(object, key);
    if (value == nullptr || !value->is_object()) {
        throw JsonTypeError(QStringLiteral("Restaurant configuration: \"%1\" must be an object.")
                                .arg(QString::fromUtf8(key.data(), qsizetype(key.size()))));
    }
    return *value;
}

// A key that may be absent or null, or else must hold `isExpectedType`.
template <typename Check>
const Json* optionalValue(
    const Json& object, std::string_view key, Check isExpectedType, const char* expected)
{
    const Json* value = json::find(object, key);
    // An explicit null counts as absent. A value of the wrong type is still an error, so it is not
    // mistaken for a missing one.
    if (value == nullptr || value->is_null()) {
        return nullptr;
    }
    if (!isExpectedType(*value)) {
        throw JsonTypeError(
            QStringLiteral("Restaurant configuration: \"%1\" must be %2.")
                .arg(QString::fromUtf8(key.data(), qsizetype(key.size())), QLatin1String(expected)));
    }
    return value;
}

// The dot in front of the domain keeps lookalikes out: for "a.test", both "cdn.a.test" and
// "x.cdn.a.test" match, but "ba.test" does not. An empty domain matches nothing.
bool isOnDomainOrBelow(const QString& host, const QString& domain)
{
    return !domain.isEmpty() && (host == domain || host.endsWith(u'.' + domain));
}

// Cuts the domain off and requires the rest to be one label. For "a.test", "shop.a.test" leaves
// "shop" and passes; "x.shop.a.test" leaves "x.shop", whose dot the pattern refuses, and
// "-shop.a.test" fails on its leading hyphen.
bool isDomainOrOneLabelBelow(const QString& host, const QString& domain)
{
    static const QRegularExpression label(QStringLiteral("^[a-z0-9]([a-z0-9-]*[a-z0-9])?$"));
    if (domain.isEmpty()) {
        return false;
    }
    if (host == domain) {
        return true;
    }
    const QString suffix = u'.' + domain;
    return host.endsWith(suffix) && label.match(host.chopped(suffix.size())).hasMatch();
}

// An https address without user info and with no port but 443.
bool isPlainHttps(const QUrl& url)
{
    // QUrl gives port -1 when the address names none.
    return url.isValid() && url.scheme() == u"https" && url.userInfo().isEmpty()
        && (url.port() == -1 || url.port() == 443);
}

// Only the scheme, user info, port and host count here; the path and query are free, unlike in
// validateBaseUrl.
void checkLogoUrl(const QString& address, const QString& serviceDomain)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!isPlainHttps(url) || !isOnDomainOrBelow(url.host(), serviceDomain)) {
        throw FormatError(QStringLiteral("Untrusted restaurant logo address."));
    }
}

} // namespace

QString TenantConfiguration::validateBaseUrl(const QString& address, const QString& serviceDomain)
{
    // Strict mode makes a malformed address invalid, where the default mode would try to repair
    // it.
    QUrl url(address, QUrl::StrictMode);
    // The path must match exactly, so "/api/v1/" with a closing slash is refused. Callers can
    // therefore append a path such as "/tenant/bootstrap" directly. The domain is lowered because
    // QUrl gives hosts in lower case.
    if (!isPlainHttps(url) || url.hasQuery() || url.hasFragment()
        || url.path(QUrl::FullyEncoded) != u"/api/v1"
        || !isDomainOrOneLabelBelow(url.host(), serviceDomain.toLower())) {
        throw FormatError(QStringLiteral("Untrusted restaurant API address."));
    }
    // Drops an explicit 443, so that the same address with and without the port gives one text.
    url.setPort(-1);
    return url.toString(QUrl::FullyEncoded);
}

TenantConfiguration TenantConfiguration::fromJson(const Json& object, const QString& serviceDomain)
{
    static const QRegularExpression uuid(
        QStringLiteral("^[a-fA-F0-9]{8}-[a-fA-F0-9]{4}-[a-fA-F0-9]{4}-[a-fA-F0-9]{4}-[a-fA-F0-9]{12}$"));
    static const QRegularExpression restaurantCode(QStringLiteral("^[A-Z0-9]{8}$"));

    const Json& tenant = requiredObject(object, "tenant");
    TenantConfiguration configuration;
    configuration.id_ = requiredString(tenant, "id", "tenant.id");
    configuration.code_ = requiredString(tenant, "code", "tenant.code");
    // The id also names the folder of the logo file, and this pattern admits no separators or
    // dots. Its hex digits may be in either case, while the code must be upper case.
    if (!uuid.match(configuration.id_).hasMatch() || !restaurantCode.match(configuration.code_).hasMatch()) {
        throw FormatError(invalidConfiguration());
    }

    const auto isObject = [](const Json& value) { return value.is_object(); };
    const auto isString = [](const Json& value) { return value.is_string(); };
    if (const Json* branding = optionalValue(object, "branding", isObject, "an object")) {
        if (const Json* logo = optionalValue(*branding, "logo_url", isString, "a string")) {
            const QString address = json::textForm(*logo);
            // An empty address means the restaurant has no logo.
            if (!address.trimmed().isEmpty()) {
                checkLogoUrl(address, serviceDomain.toLower());
                configuration.logoUrl_ = address;
            }
        }
    }

    configuration.name_ = requiredString(tenant, "name", "tenant.name");
    configuration.tenantToken_ = requiredString(object, "tenant_token", "tenant_token");
    configuration.apiBaseUrl_
        = validateBaseUrl(requiredString(object, "api_base_url", "api_base_url"), serviceDomain);

    const QString expiresAt = requiredString(object, "expires_at", "expires_at");
    const auto expiry = parseIsoDateTime(expiresAt);
    // Only the format is checked here; hydrate compares the time with the clock.
    if (!expiry) {
        throw FormatError(QStringLiteral("Invalid date format: %1").arg(expiresAt));
    }
    configuration.expiresAt_ = *expiry;

    // Unlike "demo_roles", this key raises no type error: anything but true reads as false.
    configuration.isDemo_ = json::isTrue(json::find(tenant, "is_demo"));
    const auto isArray = [](const Json& value) { return value.is_array(); };
    if (const Json* roles = optionalValue(tenant, "demo_roles", isArray, "a list")) {
        for (const Json& role : *roles) {
            if (!role.is_string()) {
                throw JsonTypeError(
                    QStringLiteral("Restaurant configuration: \"demo_roles\" must hold strings."));
            }
            configuration.demoRoles_.append(json::textForm(role));
        }
    }
    return configuration;
}

// Uses the keys that fromJson reads, so a new field has to be added on both sides to survive a
// restart. refresh also takes the token and expiry from this form.
Json TenantConfiguration::toJson() const
{
    return Json {
        { "tenant",
            {
                { "id", id_.toStdString() },
                { "code", code_.toStdString() },
                { "name", name_.toStdString() },
                { "is_demo", isDemo_ },
                { "demo_roles", json::textList(demoRoles_) },
            } },
        { "tenant_token", tenantToken_.toStdString() },
        { "api_base_url", apiBaseUrl_.toStdString() },
        { "expires_at", toIsoString(expiresAt_).toStdString() },
        { "branding", { { "logo_url", json::optionalText(logoUrl_) } } },
    };
}

} // namespace dovrenta
