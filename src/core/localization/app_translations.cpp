/*
 * Resolves a key to text from the downloaded strings, the built-in tables and the caller's
 * English, in that order. The lookups all end in the t() that takes the tables: the shorter t()
 * passes it the shared instance, and plural() picks a key first and fills in the number
 * afterwards. Lookups change nothing in the object.
 */
#include "core/localization/app_translations.h"

#include "core/localization/app_locale.h"
#include "core/localization/built_in_texts.h"

#include <QRegularExpression>

namespace dovrenta {

AppTranslations::AppTranslations(QString localeCode, QHash<QString, QString> strings)
    : localeCode_(std::move(localeCode))
    , strings_(std::move(strings))
{ }

AppTranslations AppTranslations::forSelection(
    const std::optional<QString>& selectedCode, const std::optional<AppTranslations>& loaded)
{
    const QString code = selectedCode.value_or(QStringLiteral("en"));
    // The codes must match exactly: a loaded "bn" set is not used for a selected "bn-IN".
    if (loaded && loaded->localeCode() == code) {
        return *loaded;
    }
    return AppTranslations(code);
}

QString AppTranslations::t(const QString& key, const QString& fallback) const
{
    return t(key, fallback, BuiltInTexts::instance());
}

QString AppTranslations::t(const QString& key, const QString& fallback, const BuiltInTexts& builtIn) const
{
    const QString language = languagePart(localeCode_);
    // All five lookups run before the loop picks one, so even a key the pack holds reaches the
    // built-in tables.
    const QString candidates[] = {
        strings_.value(key),
        builtIn.loginAndLanguageText(localeCode_, key),
        builtIn.loginAndLanguageText(language, key),
        builtIn.uiText(localeCode_, key),
        builtIn.uiText(language, key),
    };
    for (const QString& candidate : candidates) {
        if (!candidate.trimmed().isEmpty()) {
            return candidate;
        }
    }
    return fallback;
}

QString AppTranslations::plural(
    const QString& key, qint64 count, const QString& one, const QString& other) const
{
    // For a count of 1 without a "_one" text the result is `one`, not the text of the plain key.
    const QString text = count == 1 ? t(key + QStringLiteral("_one"), one) : t(key, other);
    return QString(text).replace(QStringLiteral("{count}"), QString::number(count));
}

QLocale AppTranslations::locale() const
{
    return localeFromCode(localeCode_).toQLocale();
}

QString AppTranslations::languagePart(const QString& localeCode)
{
    static const QRegularExpression separator(QStringLiteral("[-_]"));
    return localeCode.section(separator, 0, 0);
}

} // namespace dovrenta
