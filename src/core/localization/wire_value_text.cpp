/*
 * Labels the service's values, falling back to the value's own words so that an unfamiliar one
 * still shows something readable. The three order types have fixed English texts because their
 * words can differ from the value: "eat_in" reads "Dine-in", not "Eat in".
 */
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
    // A value without a-z or 0-9 gives no key and skips the lookup; an empty one stays empty.
    return key ? texts.t(*key, words) : words;
}

QString orderTypeText(const AppTranslations& texts, const QString& orderType)
{
    if (orderType == u"eat_in") {
        return texts.t("orders.type.eat_in", "Dine-in");
    }
    if (orderType == u"takeaway") {
        return texts.t("orders.type.takeaway", "Takeaway");
    }
    if (orderType == u"delivery") {
        return texts.t("orders.type.delivery", "Delivery");
    }
    return wireValueWords(orderType);
}

} // namespace dovrenta
