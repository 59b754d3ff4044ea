#include "core/utils/form_validators.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

std::optional<QString> message(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(FormValidatorsTest, TextAndNameMessagesCarryTheLabel)
{
    const QString label = QStringLiteral("Name");
    EXPECT_EQ(FormValidators::requiredText(QStringLiteral("  "), label), message("Name is required."));
    EXPECT_EQ(FormValidators::requiredText(QStringLiteral(" x "), label), std::nullopt);
    EXPECT_EQ(FormValidators::personName(QStringLiteral("  "), label), message("Name is required."));
    EXPECT_EQ(FormValidators::personName(QStringLiteral(" A "), label),
        message("Name must be at least 2 characters."));
    EXPECT_EQ(FormValidators::personName(QStringLiteral("Al"), label), std::nullopt);
}

TEST(FormValidatorsTest, MobileNumbers)
{
    const auto tenDigits = message("Enter a 10 digit mobile number without the country code.");
    const auto invalid = message("Enter a valid mobile number.");
    const auto startDigit = message("Mobile number must start with 6, 7, 8, or 9.");
    const struct {
        const char* value;
        std::optional<QString> mobile;
        std::optional<QString> indian;
    } cases[] = {
        { "98765 43210", std::nullopt, std::nullopt },
        { "+91 98765-43210", std::nullopt, tenDigits },
        { "0000000000", invalid, invalid },
        { "5876543210", std::nullopt, startDigit },
        { "987654321", invalid, tenDigits },
        { "1234567890123456", invalid, tenDigits },
        // Digits of other scripts are not 0-9.
        { "९८७६५४३२१०", invalid, tenDigits },
        { "", invalid, tenDigits },
    };
    for (const auto& c : cases) {
        const QString value = QString::fromUtf8(c.value);
        EXPECT_EQ(FormValidators::mobileNumber(value), c.mobile) << c.value;
        EXPECT_EQ(FormValidators::indianMobileNumber(value), c.indian) << c.value;
    }
}

TEST(FormValidatorsTest, NumberParsersReturnOnlyFiniteNumbersInRange)
{
    using Parser = std::optional<double> (*)(const QString&);
    const struct {
        Parser parse;
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        { FormValidators::positiveAmount, " 12.50 ", 12.5 },
        { FormValidators::positiveAmount, "1e3", 1000 },
        { FormValidators::positiveAmount, "+.5", 0.5 },
        { FormValidators::positiveAmount, "0", std::nullopt },
        { FormValidators::positiveAmount, "-5", std::nullopt },
        { FormValidators::positiveAmount, "abc", std::nullopt },
        { FormValidators::positiveAmount, "1,000", std::nullopt },
        { FormValidators::positiveAmount, "12abc", std::nullopt },
        { FormValidators::positiveAmount, "NaN", std::nullopt },
        { FormValidators::positiveAmount, "Infinity", std::nullopt },
        { FormValidators::positiveAmount, "1e400", std::nullopt },
        { FormValidators::positiveAmount, "0x10", std::nullopt },
        { FormValidators::latitude, "90", 90 },
        { FormValidators::latitude, "-90", -90 },
        { FormValidators::latitude, "90.0001", std::nullopt },
        { FormValidators::latitude, "  ", std::nullopt },
        { FormValidators::latitude, "12.9716", 12.9716 },
        { FormValidators::longitude, "-180", -180 },
        { FormValidators::longitude, "180.5", std::nullopt },
        { FormValidators::longitude, "77.5946", 77.5946 },
        { FormValidators::longitude, "", std::nullopt },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.parse(QString::fromUtf8(c.text)), c.expected) << c.text;
    }
}

} // namespace
} // namespace dovrenta
