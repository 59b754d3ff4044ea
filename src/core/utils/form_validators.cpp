#include "core/utils/form_validators.h"

#include "core/utils/number_parsing.h"

#include <algorithm>

namespace dovrenta {

namespace {

bool allZeros(const QString& digits)
{
    return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c == u'0'; });
}

std::optional<double> numberWithin(const QString& text, double lowest, double highest)
{
    const auto value = parseFiniteDouble(text);
    if (!value || *value < lowest || *value > highest) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<QString> FormValidators::requiredText(const QString& value, const QString& label)
{
    if (value.trimmed().isEmpty()) {
        return label + QStringLiteral(" is required.");
    }
    return std::nullopt;
}

std::optional<QString> FormValidators::personName(const QString& value, const QString& label)
{
    if (auto required = requiredText(value, label)) {
        return required;
    }
    if (value.trimmed().size() < 2) {
        return label + QStringLiteral(" must be at least 2 characters.");
    }
    return std::nullopt;
}

std::optional<QString> FormValidators::mobileNumber(const QString& value)
{
    const QString digits = asciiDigits(value);
    if (digits.size() < 10 || digits.size() > 15 || allZeros(digits)) {
        return QStringLiteral("Enter a valid mobile number.");
    }
    return std::nullopt;
}

std::optional<QString> FormValidators::indianMobileNumber(const QString& value)
{
    const QString digits = asciiDigits(value);
    if (digits.size() != 10) {
        return QStringLiteral("Enter a 10 digit mobile number without the country code.");
    }
    if (allZeros(digits)) {
        return QStringLiteral("Enter a valid mobile number.");
    }
    if (digits.front() < u'6') {
        return QStringLiteral("Mobile number must start with 6, 7, 8, or 9.");
    }
    return std::nullopt;
}

QString FormValidators::asciiDigits(const QString& value)
{
    QString digits;
    for (const QChar c : value) {
        if (c >= u'0' && c <= u'9') {
            digits.append(c);
        }
    }
    return digits;
}

std::optional<QString> FormValidators::optionalText(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

std::optional<double> FormValidators::positiveAmount(const QString& text)
{
    const auto value = parseFiniteDouble(text);
    if (!value || *value <= 0) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> FormValidators::latitude(const QString& text)
{
    return numberWithin(text, -90, 90);
}

std::optional<double> FormValidators::longitude(const QString& text)
{
    return numberWithin(text, -180, 180);
}

} // namespace dovrenta
