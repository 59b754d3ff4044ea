#pragma once

#include <QString>

namespace dovrenta {

class AppTranslations;

// An amount in rupees for the user: as formatMoney, or "Unknown" in the
// selected language for an amount that could not be read (not a number), so
// that money nobody knows never reads as ₹0 or "NaN".
QString moneyText(const AppTranslations& texts, double amount);

} // namespace dovrenta
