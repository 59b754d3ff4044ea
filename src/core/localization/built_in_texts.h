#pragma once

#include <QHash>
#include <QString>

namespace dovrenta {

// The Malayalam, Hindi, Tamil and Bengali texts that ship with the
// application: the sign-in and language texts, and the texts of the common
// screens. Each language comes from "builtin_<code>.json", an object with the
// members "login_and_language" and "ui", each an object of key -> text. A
// missing or broken file, or a value that is not text, leaves that part empty.
class BuiltInTexts {
public:
    // The tables compiled into the application, loaded on first use.
    static const BuiltInTexts& instance();

    // Reads the files of every built-in language from `folder`.
    static BuiltInTexts load(const QString& folder);

    // The text for `key` in `languageCode`, or a null text.
    QString loginAndLanguageText(const QString& languageCode, const QString& key) const;
    QString uiText(const QString& languageCode, const QString& key) const;

private:
    using Table = QHash<QString, QHash<QString, QString>>;
    Table loginAndLanguage_;
    Table ui_;
};

} // namespace dovrenta
