#include "core/localization/built_in_texts.h"

#include "core/utils/json.h"

#include <QFile>

#include <array>

namespace dovrenta {

namespace {

constexpr std::array<const char*, 4> builtInLanguages{"ml", "hi", "ta", "bn"};

QHash<QString, QString> textsOf(const Json& object)
{
    QHash<QString, QString> texts;
    if (!object.is_object()) {
        return texts;
    }
    for (const auto& [key, value] : object.items()) {
        if (value.is_string()) {
            texts.insert(QString::fromStdString(key), json::textForm(value));
        }
    }
    return texts;
}

} // namespace

const BuiltInTexts& BuiltInTexts::instance()
{
    static const BuiltInTexts texts = load(QStringLiteral(":/dovrenta/texts"));
    return texts;
}

BuiltInTexts BuiltInTexts::load(const QString& folder)
{
    BuiltInTexts texts;
    for (const char* language : builtInLanguages) {
        const QString code = QString::fromLatin1(language);
        QFile file(folder + QStringLiteral("/builtin_") + code + QStringLiteral(".json"));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const Json document = json::parse(file.readAll()).value_or(Json());
        texts.loginAndLanguage_.insert(code, textsOf(json::readObject(document, "login_and_language")));
        texts.ui_.insert(code, textsOf(json::readObject(document, "ui")));
    }
    return texts;
}

QString BuiltInTexts::loginAndLanguageText(const QString& languageCode, const QString& key) const
{
    return loginAndLanguage_.value(languageCode).value(key);
}

QString BuiltInTexts::uiText(const QString& languageCode, const QString& key) const
{
    return ui_.value(languageCode).value(key);
}

} // namespace dovrenta
