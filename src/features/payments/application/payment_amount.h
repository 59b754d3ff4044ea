#pragma once

#include <QString>

#include <optional>

namespace dovrenta {

// An amount field's text in whole paise: digits with at most two decimals
// after a ".", blanks around it ignored, so "12.5" is 1250 and ".5" is 50.
// None for anything else: empty text, letters, a sign, a third decimal or
// more than a crore of rupees.
std::optional<qint64> parsePaise(const QString& text);

// What an amount field counts: the amount in paise, 0 when the text is not one.
qint64 paiseOrZero(const QString& text);

// Paise as an amount field's text, always two decimals: 129950 is "1299.50".
QString paiseText(qint64 paise);

// Paise as the rupee number the service reads.
double paiseToRupees(qint64 paise);

} // namespace dovrenta
