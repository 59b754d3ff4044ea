#include "shared/widgets/language_choices.h"

namespace dovrenta::LanguageChoices {

const QList<LanguageChoice>& builtIn()
{
    static const QList<LanguageChoice> languages{
        {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("English")},
        {QStringLiteral("ml"), QStringLiteral("Malayalam"), QStringLiteral("മലയാളം")},
        {QStringLiteral("hi"), QStringLiteral("Hindi"), QStringLiteral("हिन्दी")},
        {QStringLiteral("ta"), QStringLiteral("Tamil"), QStringLiteral("தமிழ்")},
        {QStringLiteral("bn"), QStringLiteral("Bengali"), QStringLiteral("বাংলা")},
    };
    return languages;
}

QList<LanguageChoice> withFallbackLanguages(const QList<LanguageChoice>& languages)
{
    QList<LanguageChoice> result = languages;
    const QList<LanguageChoice>& fallback = builtIn();
    for (auto it = fallback.crbegin(); it != fallback.crend(); ++it) {
        const bool listed = std::any_of(languages.cbegin(), languages.cend(),
                                        [&it](const LanguageChoice& entry) { return entry.code == it->code; });
        if (!listed) {
            result.prepend(*it);
        }
    }
    return result;
}

QString label(const LanguageChoice& language)
{
    if (language.nativeName == language.name) {
        return language.name;
    }
    return language.nativeName + u" (" + language.name + u')';
}

LanguageChoice current(const QList<LanguageChoice>& options, const QString& code)
{
    for (const LanguageChoice& option : options) {
        if (option.code == code) {
            return option;
        }
    }
    return builtIn().first();
}

} // namespace dovrenta::LanguageChoices
