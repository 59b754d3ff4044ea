#pragma once

#include <QString>

#include <optional>

namespace dovrenta {

class AppTranslations;

// An amount in rupees for the user: as formatMoney, or "Unknown" in the
// selected language for an amount that could not be read (not a number), so
// that money nobody knows never reads as ₹0 or "NaN".
QString moneyText(const AppTranslations& texts, double amount);
// The same for an amount in whole paise (formatPaise), none being unknown.
QString paiseText(const AppTranslations& texts, std::optional<qint64> paise);
// A catalogue price: as formatMoney, or "Price unknown" for none.
QString catalogPriceText(const AppTranslations& texts, const std::optional<double>& price);
// A count for the user: the number, or "Unknown" as above for none.
QString countText(const AppTranslations& texts, std::optional<qint64> count);

} // namespace dovrenta
