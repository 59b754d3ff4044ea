#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <memory>

namespace dovrenta {

// The Malayalam, Hindi, Tamil and Bengali texts that ship with the
// application: the sign-in and language texts, and the texts of the common
// screens. Each language comes from "builtin_<code>.json", an object with the
// members "login_and_language" and "ui", each an object of key -> text. A
// missing or broken file, or a value that is not text, leaves that part empty.
// A language's file is read at the first lookup in that language, so only the
// languages in use are ever parsed.
class BuiltInTexts {
public:
    // The tables compiled into the application.
    static const BuiltInTexts& instance();

    // The texts of every built-in language in `folder`.
    static BuiltInTexts load(const QString& folder);

    // The text for `key` in `languageCode`, or a null text.
    QString loginAndLanguageText(const QString& languageCode, const QString& key) const;
    QString uiText(const QString& languageCode, const QString& key) const;

private:
    struct Language {
        QHash<QString, QString> loginAndLanguage;
        QHash<QString, QString> ui;
    };
    struct Languages {
        QMutex mutex;
        QHash<QString, Language> read;
    };

    explicit BuiltInTexts(QString folder);
    Language language(const QString& code) const;

    QString folder_;
    std::shared_ptr<Languages> languages_ = std::make_shared<Languages>();
};

} // namespace dovrenta
