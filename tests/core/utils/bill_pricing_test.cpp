#include "core/utils/bill_pricing.h"

#include <gtest/gtest.h>

#include <limits>

namespace dovrenta {
namespace {

TEST(BillPricingTest, TaxToThePaisaAndTheTotalToTheRupee)
{
    const struct {
        qint64 subtotal;
        double rate;
        BillPrice price;
    } cases[] = {
        { 26000, 5, { 26000, 1300, 0, 27300 } },
        { 30000, 5, { 30000, 1500, 0, 31500 } },
        { 33000, 5, { 33000, 1650, 50, 34700 } }, // ₹346.50 is billed ₹347
        { 14700, 5, { 14700, 735, -35, 15400 } }, // ₹154.35 is billed ₹154
        { 250, 5, { 250, 13, 37, 300 } }, // half a paisa of tax rounds up
        { 2050, 5, { 2050, 103, 47, 2200 } }, // ₹21.53 is billed ₹22
        { 2150, 5, { 2150, 108, 42, 2300 } },
        { 4097190, 5, { 4097190, 204860, 50, 4302100 } }, // ₹43,020.495 is billed ₹43,021
        { 100, 2.5, { 100, 3, -3, 100 } },
        { 1999, 12.345, { 1999, 247, -46, 2200 } },
        { 45000, 0, { 45000, 0, 0, 45000 } },
        { 0, 5, { 0, 0, 0, 0 } },
        { 1000, -5, { 1000, 0, 0, 1000 } },
        { 1000, 150, { 1000, 0, 0, 1000 } },
        { 1000, std::numeric_limits<double>::quiet_NaN(), { 1000, 0, 0, 1000 } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(priceBill(c.subtotal, c.rate), c.price) << c.subtotal << " at " << c.rate;
    }
}

TEST(BillPricingTest, EveryHalfPaisaOfTaxRoundsUp)
{
    // At 5 %, a subtotal of 10 paise more than a multiple of 20 taxes a whole and a half paise.
    for (qint64 subtotal = 10; subtotal < 5'000'000; subtotal += 20) {
        ASSERT_EQ(priceBill(subtotal, 5).tax, subtotal / 20 + 1) << subtotal;
    }
}

TEST(BillPricingTest, AHugeSubtotalStopsAtTheEndOfTheRange)
{
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    // 9223372036854775807 paise: the largest whole rupee below it.
    EXPECT_EQ(priceBill(most - 10, 5).total, most - 7);
}

// An order's bill: at its amount for an order charged at the door or a
// delivery taken outside the POS (its tax within, never above the amount, and
// no round-off), else by its lines as priceBill prices them.
TEST(BillPricingTest, AnOrdersBillIsAtItsAmountOrByItsLines)
{
    const struct {
        const char* name;
        OrderBill order;
        bool atItsAmount;
        BillPrice price;
    } cases[] = {
        { "a takeaway", { .linesSubtotal = 57000, .taxRatePercent = 5, .amount = 60000, .tax = 1000 }, false,
            { 57000, 2850, 50, 59900 } },
        { "a delivery taken at the POS",
            { .linesSubtotal = 57000,
                .taxRatePercent = 5,
                .delivery = true,
                .takenAtThePos = true,
                .amount = 60000 },
            false, { 57000, 2850, 50, 59900 } },
        { "a delivery taken by phone",
            { .linesSubtotal = 57000, .taxRatePercent = 5, .delivery = true, .amount = 60000, .tax = 2850 },
            true, { 57150, 2850, 0, 60000 } },
        { "charged at the door",
            { .linesSubtotal = 57000,
                .taxRatePercent = 5,
                .chargedAtTheDoor = true,
                .takenAtThePos = true,
                .amount = 59900 },
            true, { 59900, 0, 0, 59900 } },
        { "a tax above the amount", { .delivery = true, .amount = 10000, .tax = 15000 }, true,
            { 0, 10000, 0, 10000 } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(priceOrderBill(c.order), c.price) << c.name;
        EXPECT_EQ(billedAtItsAmount(c.order), c.atItsAmount) << c.name;
    }
}

} // namespace
} // namespace dovrenta
