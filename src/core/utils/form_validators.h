#pragma once

#include <QString>

#include <optional>

namespace dovrenta {

// Checks and number parsers of the input forms. A validator returns nothing
// for a valid value and the message to show under the field otherwise; a
// parser returns the number of a valid entry and nothing otherwise. Parsed
// numbers are always finite.
class FormValidators {
public:
    static std::optional<QString> requiredText(const QString& value, const QString& label);
    static std::optional<QString> personName(const QString& value, const QString& label);
    static std::optional<QString> mobileNumber(const QString& value);
    static std::optional<QString> indianMobileNumber(const QString& value);

    // The trimmed text; none when nothing is left (a blank optional field).
    static std::optional<QString> optionalText(const QString& text);

    static std::optional<double> positiveAmount(const QString& text);
    static std::optional<double> latitude(const QString& text);
    static std::optional<double> longitude(const QString& text);

    // The characters "0" to "9" of `value`, in order.
    static QString asciiDigits(const QString& value);
};

} // namespace dovrenta
