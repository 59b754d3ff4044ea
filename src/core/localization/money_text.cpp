/*
 * Chooses between a formatted number and a translated word for a value nobody knows. The functions
 * taking an optional test only whether it is present, so a known zero is still shown as a number.
 */
#include "core/localization/money_text.h"

#include "core/localization/app_translations.h"
#include "core/utils/money_format.h"

#include <cmath>

namespace dovrenta {

namespace {

QString unknownMoneyText(const AppTranslations& texts)
{
    return texts.t("payment.amount_unknown", "Unknown");
}

} // namespace

QString moneyText(const AppTranslations& texts, double amount)
{
    // Infinities count as unknown too, not just NaN.
    return std::isfinite(amount) ? formatMoney(amount) : unknownMoneyText(texts);
}

QString paiseText(const AppTranslations& texts, std::optional<qint64> paise)
{
    return paise ? formatPaise(*paise) : unknownMoneyText(texts);
}

QString catalogPriceText(const AppTranslations& texts, const std::optional<double>& price)
{
    return price ? formatMoney(*price) : texts.t("catalogue.price.unknown", "Price unknown");
}

QString countText(const AppTranslations& texts, std::optional<qint64> count)
{
    return count ? QString::number(*count) : unknownMoneyText(texts);
}

} // namespace dovrenta
