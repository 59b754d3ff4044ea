#include "core/utils/format_error.h"
#include "features/payments/data/payment_settings.h"
#include "payment_test_values.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::text;

TEST(PaymentSettingsTest, ReadsTrimmedTextsWithThePersonalFallbackKeys)
{
    const struct {
        const char* name;
        Json json;
        PaymentSettings expected;
    } cases[] = {
        { "null is empty", nullptr, {} },
        { "old keys fill the personal account",
            Json { { "upi_id", "anil@okaxis" }, { "upi_payee_name", "Anil" } },
            { .personalUpiId = text("anil@okaxis"), .personalUpiPayeeName = text("Anil") } },
        { "the personal key wins over the old one",
            Json { { "personal_upi_id", "own@bank" }, { "upi_id", "old@bank" },
                { "personal_upi_payee_name", nullptr }, { "upi_payee_name", "Old Name" } },
            { .personalUpiId = text("own@bank"), .personalUpiPayeeName = text("Old Name") } },
        { "blanks are none and do not fall back",
            Json { { "store_upi_id", "   " }, { "personal_upi_id", " " }, { "upi_id", "old@bank" } }, {} },
        { "values are trimmed, numbers read as text",
            Json { { "store_upi_id", " cafe@bank " }, { "store_upi_payee_name", 42 } },
            { .storeUpiId = text("cafe@bank"), .storeUpiPayeeName = text("42") } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PaymentSettings::fromJson(c.json), c.expected) << c.name;
    }
    EXPECT_THROW(PaymentSettings::fromJson(Json::array()), FormatError);
    EXPECT_THROW(PaymentSettings::fromJson(Json("text")), FormatError);
}

TEST(PaymentSettingsTest, WritesAllFourKeysAndCopiesKeepWhatIsNotGiven)
{
    const PaymentSettings settings { .storeUpiId = text("cafe@bank"), .personalUpiPayeeName = text("Anil") };
    EXPECT_EQ(json::dump(settings.toJson()),
        R"({"store_upi_id":"cafe@bank","store_upi_payee_name":null,"personal_upi_id":null,)"
        R"("personal_upi_payee_name":"Anil"})");
    EXPECT_EQ(PaymentSettings::fromJson(settings.toJson()), settings);

    const PaymentSettings copy
        = settings.copyWith({ .storeUpiId = std::nullopt, .personalUpiId = text("me@upi") });
    EXPECT_EQ(copy,
        (PaymentSettings { .storeUpiId = text("cafe@bank"),
            .personalUpiId = text("me@upi"),
            .personalUpiPayeeName = text("Anil") }));
}

TEST(PaymentSettingsTest, UpiLinksEncodeEachValueAsAQueryComponent)
{
    const struct {
        const char* name;
        QString link;
        const char* expected;
    } cases[] = {
        { "the bill of a cafe",
            buildUpiUri(
                QStringLiteral("Bill B-12"), QStringLiteral("Cafe Arun"), QStringLiteral("cafe@bank"), 99.5),
            "upi://pay?pa=cafe%40bank&pn=Cafe+Arun&am=99.50&cu=INR&tn=Bill+B-12" },
        { "an empty payee name is written alone",
            buildUpiUri(QStringLiteral("Order 7"), QString(), QStringLiteral("me@upi"), 250),
            "upi://pay?pa=me%40upi&pn&am=250.00&cu=INR&tn=Order+7" },
        { "marks, percent signs and other letters",
            buildUpiUri(
                QStringLiteral("50% (tip)!*'~"), QStringLiteral("Café+Co"), QStringLiteral("a&b=c"), 0.005),
            "upi://pay?pa=a%26b%3Dc&pn=Caf%C3%A9%2BCo&am=0.01&cu=INR&tn=50%25+(tip)!*'~" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.link, QString::fromUtf8(c.expected)) << c.name;
    }
}

} // namespace
} // namespace dovrenta
