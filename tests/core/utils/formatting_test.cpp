#include "core/utils/business_clock.h"
#include "core/utils/money_format.h"
#include "core/utils/operational_reference.h"
#include "fake_clock.h"
#include "machine_zone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

namespace dovrenta {
namespace {

// Amounts show to the paisa: two decimals unless whole, so that the figures
// on screen add up (₹1,000.50 + ₹437.50 under "Paid ₹1,438").
TEST(FormatMoneyTest, GroupsIndianStyleAndShowsPaiseUnlessWhole)
{
    const struct {
        double amount;
        const char* expected;
    } cases[] = {
        { 0, "₹0" },
        { 0.004, "₹0" },
        { -0.004, "₹0" },
        { 0.4, "₹0.40" },
        { -0.4, "-₹0.40" },
        { 0.05, "₹0.05" },
        { 99, "₹99" },
        { 145.5, "₹145.50" },
        { 999.995, "₹1,000" },
        { 1299.5, "₹1,299.50" },
        { 1000.5, "₹1,000.50" },
        { 437.5, "₹437.50" },
        { 0.1 + 0.2, "₹0.30" },
        { -1500, "-₹1,500" },
        { 123456.78, "₹1,23,456.78" },
        { 1234567, "₹12,34,567" },
        { 123456789012, "₹1,23,45,67,89,012" },
        { 123456789012.25, "₹1,23,45,67,89,012.25" },
        { 1e15 + 0.5, "₹1,00,00,00,00,00,00,001" },
        { std::numeric_limits<double>::max(), nullptr },
        { std::numeric_limits<double>::quiet_NaN(), "NaN" },
        { std::numeric_limits<double>::infinity(), "₹∞" },
        { -std::numeric_limits<double>::infinity(), "-₹∞" },
    };
    for (const auto& c : cases) {
        if (c.expected) {
            EXPECT_EQ(formatMoney(c.amount), QString::fromUtf8(c.expected)) << c.amount;
        } else {
            EXPECT_TRUE(formatMoney(c.amount).startsWith(u"₹")) << c.amount;
        }
    }
    const struct {
        qint64 paise;
        const char* expected;
    } paiseCases[] = {
        { 123450, "₹1,234.50" },
        { 129950, "₹1,299.50" },
        { 143800, "₹1,438" },
        { -150, "-₹1.50" },
        { 49, "₹0.49" },
        { 7, "₹0.07" },
        { std::numeric_limits<qint64>::min(), "-₹92,23,37,20,36,85,47,758.08" },
    };
    for (const auto& c : paiseCases) {
        EXPECT_EQ(formatPaise(c.paise), QString::fromUtf8(c.expected)) << c.paise;
    }
}

QDateTime utc(int day, int hour, int minute, int second)
{
    return QDateTime(QDate(2025, 12, day), QTime(hour, minute, second), Qt::UTC);
}

using test::MachineZone;

class BusinessDayTest : public testing::TestWithParam<const char*> { };

TEST_P(BusinessDayTest, TurnsAtMidnightInIndiaWhateverTheMachineZone)
{
    const MachineZone zone(GetParam());
    const QDate thirteenth(2025, 12, 13);
    const QDate fourteenth(2025, 12, 14);
    EXPECT_EQ(BusinessClock::dateOnly(utc(13, 18, 29, 59)).date(), thirteenth);
    EXPECT_EQ(BusinessClock::dateOnly(utc(13, 18, 30, 0)).date(), fourteenth);
    EXPECT_EQ(BusinessClock::dateOnly(utc(13, 18, 30, 0)).time(), QTime(0, 0));
    EXPECT_EQ(BusinessClock::dateOnly(utc(13, 18, 30, 0)).timeSpec(), Qt::LocalTime);
    // The same moment written with another offset names the same India date.
    const QDateTime newYork = utc(13, 19, 0, 0).toOffsetFromUtc(-5 * 3600);
    EXPECT_EQ(BusinessClock::dateOnly(newYork).date(), fourteenth);

    EXPECT_TRUE(BusinessClock::isSameBusinessDay(utc(13, 18, 30, 0), utc(14, 18, 29, 59)));
    EXPECT_FALSE(BusinessClock::isSameBusinessDay(utc(13, 18, 29, 59), utc(13, 18, 30, 0)));
    EXPECT_FALSE(BusinessClock::isSameBusinessDay(std::nullopt, utc(13, 12, 0, 0)));
    EXPECT_FALSE(BusinessClock::isSameBusinessDay(QDateTime(), utc(13, 12, 0, 0)));
    EXPECT_FALSE(BusinessClock::dateOnly(QDateTime()).isValid());
}

INSTANTIATE_TEST_SUITE_P(Zones, BusinessDayTest,
    testing::Values("UTC", "America/Los_Angeles", "Asia/Kolkata", "Pacific/Kiritimati"));

TEST(BusinessClockTest, TodayAndNowFollowTheClockInIndiaTime)
{
    test::FakeClock clock(utc(13, 18, 29, 59));
    EXPECT_TRUE(BusinessClock::isToday(utc(13, 0, 0, 0)));
    EXPECT_FALSE(BusinessClock::isToday(utc(13, 18, 30, 0)));
    EXPECT_FALSE(BusinessClock::isToday(std::nullopt));
    EXPECT_EQ(BusinessClock::now(), QDateTime(QDate(2025, 12, 13), QTime(23, 59, 59), Qt::UTC));

    clock.advance(std::chrono::seconds(1));
    EXPECT_FALSE(BusinessClock::isToday(utc(13, 0, 0, 0)));
    EXPECT_TRUE(BusinessClock::isToday(utc(13, 18, 30, 0)));
    EXPECT_EQ(BusinessClock::now(), QDateTime(QDate(2025, 12, 14), QTime(0, 0), Qt::UTC));
}

TEST(OperationalReferenceTest, ShortensKnownReferencesAndLeavesOtherTextTrimmed)
{
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        { "KOT-2024-123", "KOT-000-123" },
        { "kot_7", "KOT-000-007" },
        { "bill 12345678", "BILL-345-678" },
        { "  pos - 000123  ", "POS-000-123" },
        { "POS__2025\t42", "POS-000-042" },
        { "BILL-123456", "BILL-123-456" },
        { "POS-ABC", "POS-ABC" },
        { "  KOT  ", "KOT" },
        { "ORD-123", "ORD-123" },
        { "KOT-１２３", "KOT-１２３" },
        { "", "" },
        { "   ", "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatOperationalReference(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << c.input;
    }
}

} // namespace
} // namespace dovrenta
