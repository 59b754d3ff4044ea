#include "shared/widgets/language_choices.h"

namespace dovrenta::LanguageChoices {

QString label(const AppLanguage& language)
{
    if (language.nativeName == language.name) {
        return language.name;
    }
    return language.nativeName + u" (" + language.name + u')';
}

AppLanguage current(const QList<AppLanguage>& options, const QString& code)
{
    for (const AppLanguage& option : options) {
        if (option.code == code) {
            return option;
        }
    }
    return builtInAppLanguages().first();
}

} // namespace dovrenta::LanguageChoices
