#pragma once

#include <QList>
#include <QLocale>
#include <QString>

namespace dovrenta {

// A user-interface locale: a language code and an optional country code, kept
// as given (the empty code gives an empty language).
struct AppLocale {
    QString languageCode;
    QString countryCode;

    // "ml", "pt_BR".
    QString name() const;
    // The Qt locale of the language and country (the C locale for codes Qt
    // does not know).
    QLocale toQLocale() const;

    bool operator==(const AppLocale&) const = default;
};

// The locale of a language code: "-" counts as "_"; the first part is the
// language, the second the country, and the rest is dropped ("pt-BR" -> pt, BR).
AppLocale localeFromCode(const QString& code);

// The built-in languages' locales (en, ml, hi, ta, bn), followed by `current`
// when it is none of them.
QList<AppLocale> supportedLocales(const AppLocale& current);

} // namespace dovrenta
