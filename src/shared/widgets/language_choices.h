#pragma once

#include <QList>
#include <QString>

namespace dovrenta {

// A language the user can pick: its code, English name and native name.
struct LanguageChoice {
    QString code;
    QString name;
    QString nativeName;

    bool operator==(const LanguageChoice&) const = default;
};

namespace LanguageChoices {

// English, Malayalam, Hindi, Tamil and Bengali, in this order.
const QList<LanguageChoice>& builtIn();
// The built-in languages the list lacks (by exact code), in built-in order,
// then the list's own entries in their order.
QList<LanguageChoice> withFallbackLanguages(const QList<LanguageChoice>& languages);
// The English name when the native name equals it, else "native (English)".
QString label(const LanguageChoice& language);
// The choice of `code`, else built-in English.
LanguageChoice current(const QList<LanguageChoice>& options, const QString& code);

} // namespace LanguageChoices

} // namespace dovrenta
