// Paise from the service's rupees and the sums and products of paise, at the
// ends of their range: nothing wraps.
#include "core/utils/money_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace dovrenta {
namespace {

constexpr qint64 most = std::numeric_limits<qint64>::max();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(PaiseArithmeticTest, RupeesBecomePaiseAndStopAtTheEndsOfTheRange)
{
    const struct {
        double rupees;
        qint64 paise;
    } cases[] = {
        { 0, 0 },
        { 12.345, 1235 },
        { -12.345, -1235 },
        { 1234.5, 123450 },
        { 92233720368547758.0, most }, // just beyond the range
        { 1e17, most },
        { 1e300, most },
        { -1e17, -most },
        { -1e300, -most },
        { 9e16, 9000000000000000000 },
        { nan, 0 },
        { infinity, 0 },
        { -infinity, 0 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toPaise(c.rupees), c.paise) << c.rupees;
    }
}

TEST(PaiseArithmeticTest, SumsAndProductsStopAtTheEndsInsteadOfWrapping)
{
    const struct {
        qint64 a;
        qint64 b;
        qint64 sum;
        qint64 product;
    } cases[] = {
        { 1250, 3, 1253, 3750 },
        { -1250, 3, -1247, -3750 },
        { most, 1, most, most },
        { most, most, most, most },
        { -most, -1, -most, most },
        { -most, -most, -most, most },
        { most, -most, 0, -most },
        { 922337203685477581, 10, 922337203685477591, most },
        { 922337203685477581, -10, 922337203685477571, -most },
        { 100, 9223372036854775807 / 99, 100 + 9223372036854775807 / 99, most },
        { 0, most, most, 0 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(addPaise(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(multiplyPaise(c.a, c.b), c.product) << c.a << " x " << c.b;
    }
}

} // namespace
} // namespace dovrenta
