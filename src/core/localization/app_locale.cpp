/*
 * Converts language codes to locales, locales to names, and lists the locales on offer.
 */
#include "core/localization/app_locale.h"

namespace dovrenta {

QString AppLocale::name() const
{
    return countryCode.isEmpty() ? languageCode : languageCode + QLatin1Char('_') + countryCode;
}

QLocale AppLocale::toQLocale() const
{
    return QLocale(name());
}

AppLocale localeFromCode(const QString& code)
{
    // The copy is needed because replace changes the string in place. "ml" splits into one part
    // and so gets an empty country.
    const QStringList parts
        = QString(code).replace(QLatin1Char('-'), QLatin1Char('_')).split(QLatin1Char('_'));
    return AppLocale { parts.value(0), parts.size() > 1 ? parts.value(1) : QString() };
}

QList<AppLocale> supportedLocales(const AppLocale& current)
{
    QList<AppLocale> locales;
    for (const char* language : { "en", "ml", "hi", "ta", "bn" }) {
        locales.append({ QLatin1String(language), {} });
    }
    // Equality covers the country, so "en_GB" is appended even though "en" is listed.
    if (!locales.contains(current)) {
        locales.append(current);
    }
    return locales;
}

} // namespace dovrenta
