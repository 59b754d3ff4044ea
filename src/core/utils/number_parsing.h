#pragma once

#include <QString>

#include <optional>

namespace dovrenta {

// A decimal number (optional sign, digits with an optional fraction and an
// optional exponent) after trimming; nothing for any other text and for values
// that are not finite ("nan", "inf", "1e400").
std::optional<double> parseFiniteDouble(const QString& text);

// A decimal integer with an optional sign after trimming; nothing otherwise.
std::optional<qint64> parseInteger(const QString& text);

// `value` truncated towards zero when it is finite and fits a 64-bit integer.
std::optional<qint64> truncateToInteger(double value);

} // namespace dovrenta
