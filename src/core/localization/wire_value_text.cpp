#include "core/localization/wire_value_text.h"

#include "core/localization/app_translations.h"
#include "core/localization/translation_key.h"

namespace dovrenta {

QString wireValueWords(const QString& value)
{
    QString words = value.trimmed().replace(u'_', u' ');
    if (!words.isEmpty()) {
        words[0] = words[0].toUpper();
    }
    return words;
}

QString wireValueText(const AppTranslations& texts, const QString& prefix, const QString& value)
{
    const QString words = wireValueWords(value);
    const std::optional<QString> key = maybeTranslationKeyFromLabel(prefix, value);
    return key ? texts.t(*key, words) : words;
}

} // namespace dovrenta
