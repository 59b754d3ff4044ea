#pragma once

#include <QString>

#include <optional>

namespace dovrenta {

class AppTranslations;

// A wire value as a label: the parts between "_" each with a capital first
// letter, joined by spaces ("needs_cleaning" is "Needs Cleaning").
QString wireValueLabel(const QString& value);

// A payment's type as the service names it; a payment without a type is cash.
QString paymentTypeValue(const QString& paymentType);
// A payment's type through its label in the selected language: "Cash", "UPI"
// or "Card"; a type without a name is cash, another shows in English words.
QString paymentTypeText(const AppTranslations& texts, const QString& paymentType);

// The route a bill's screen was opened from, as its `from` query names it:
// one of the screens that open it, else "pos".
QString billSourceRoute(const std::optional<QString>& from);

// Where Back goes from a bill's screen when nothing can be popped.
QString billBackRoute(const QString& sourceRoute);

} // namespace dovrenta
