#pragma once

#include <QString>

namespace dovrenta {

// A rupee amount for the screen, to the paisa: "₹", Indian digit grouping,
// and two decimals unless the amount is whole (1234567.5 -> ₹12,34,567.50,
// -1500 -> -₹1,500, 0.004 -> ₹0). Amounts from a crore of crores up show
// in whole rupees.
QString formatMoney(double amount);

// The same for an amount in whole paise (150 -> ₹1.50, 200 -> ₹2).
QString formatPaise(qint64 paise);

// An amount of the service in rupees, in whole paise; 0 for a value that is not finite.
qint64 toPaise(double rupees);

} // namespace dovrenta
