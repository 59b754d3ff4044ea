#include "shared/widgets/label_translation.h"

#include "core/localization/app_translations.h"
#include "core/localization/translation_key.h"

namespace dovrenta {

QString translatedLabel(const AppTranslations& texts, const QString& prefix, const QString& label)
{
    const std::optional<QString> key = maybeTranslationKeyFromLabel(prefix, label);
    return key ? texts.t(*key, label) : label;
}

} // namespace dovrenta
