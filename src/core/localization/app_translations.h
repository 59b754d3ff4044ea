#pragma once

#include <QHash>
#include <QLocale>
#include <QString>

#include <optional>

namespace dovrenta {

class BuiltInTexts;

// The texts of one language: the downloaded pack (possibly empty) backed by
// the built-in texts and, last, by the English text the call site gives.
// A lookup never fails and never waits.
class AppTranslations {
public:
    AppTranslations(QString localeCode, QHash<QString, QString> strings = {});

    // The set the screens use: the loaded set when it belongs to the selected
    // code, else an empty set of that code (built-in texts and fallbacks only),
    // so that a change of language never shows the previous language's pack.
    // Without a selected code the language is "en".
    static AppTranslations forSelection(
        const std::optional<QString>& selectedCode, const std::optional<AppTranslations>& loaded);

    // The first text that is not blank of: the pack, the built-in sign-in
    // texts for the code and then for its language part, the built-in screen
    // texts for the code and then its language part; else `fallback` as given.
    // Placeholders such as "{count}" come back untouched for the caller.
    QString t(const QString& key, const QString& fallback) const;
    QString t(const QString& key, const QString& fallback, const BuiltInTexts& builtIn) const;
    // The short form for a literal key and English text (UTF-8):
    // texts.t("common.cancel", "Cancel").
    QString t(const char* key, const char* english) const
    {
        return t(QString::fromLatin1(key), QString::fromUtf8(english));
    }

    // The text for `count` things: the form of `key` + "_one" for exactly
    // one, else that of `key`, with "{count}" replaced by the number. A pack
    // or built-in table holds both forms under those two keys.
    QString plural(const QString& key, qint64 count, const QString& one, const QString& other) const;
    QString plural(const char* key, qint64 count, const char* one, const char* other) const
    {
        return plural(QString::fromLatin1(key), count, QString::fromUtf8(one), QString::fromUtf8(other));
    }

    // The locale of the language, for dates and month names.
    QLocale locale() const;

    // The part of a code before the first "-" or "_": "bn-IN" -> "bn".
    static QString languagePart(const QString& localeCode);

    const QString& localeCode() const { return localeCode_; }
    const QHash<QString, QString>& strings() const { return strings_; }

    bool operator==(const AppTranslations&) const = default;

private:
    QString localeCode_;
    QHash<QString, QString> strings_;
};

} // namespace dovrenta
