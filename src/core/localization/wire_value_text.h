#pragma once

#include <QString>

namespace dovrenta {

class AppTranslations;

// A value as the service sends it, in English words: "needs_cleaning" ->
// "Needs cleaning", "final" -> "Final".
QString wireValueWords(const QString& value);

// The label of a value the service sends (a status, a role, a type) in the
// selected language: the text under the key that the value gives under
// `prefix` ("needs_cleaning" under "table.status" is
// "table.status.needs.cleaning"), else the value in English words.
QString wireValueText(const AppTranslations& texts, const QString& prefix, const QString& value);

// The label of an order's type ("eat_in", "takeaway", "delivery") in the
// selected language; another type in English words.
QString orderTypeText(const AppTranslations& texts, const QString& orderType);

} // namespace dovrenta
