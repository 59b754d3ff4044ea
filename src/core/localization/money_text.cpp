#include "core/localization/money_text.h"

#include "core/localization/app_translations.h"
#include "core/utils/money_format.h"

#include <cmath>

namespace dovrenta {

QString moneyText(const AppTranslations& texts, double amount)
{
    return std::isfinite(amount) ? formatMoney(amount) : texts.t("payment.amount_unknown", "Unknown");
}

} // namespace dovrenta
