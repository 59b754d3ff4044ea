// What the POS makes of extreme and unreadable values from the service: the
// readers refuse or bound them, and the sums of paise never wrap.
#include "core/utils/money_format.h"
#include "features/pos/application/catalogue_item_choice.h"
#include "features/pos/application/pos_cart_rules.h"
#include "features/pos/application/pos_panel_rules.h"
#include "features/pos/data/pos_bill_records.h"
#include "features/pos/data/pos_draft.h"
#include "json_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dovrenta {
namespace {

constexpr qint64 most = std::numeric_limits<qint64>::max();

using test::parsed;

TEST(PosExtremeValuesTest, AmountsBeyondTheRangeOrUnreadableNeverSettleABill)
{
    const struct {
        const char* json;
        bool readable; // the balance reads as a number
        bool settled;
    } cases[] = {
        { R"({"balance_due":0})", true, true },
        { R"({"balance_due":"1234.50"})", true, false },
        { R"({"balance_due":-20})", true, true },
        { R"({"balance_due":10000000000})", true, false },
        { R"({"balance_due":1e17})", false, false },
        { R"({"balance_due":-1e17})", false, false },
        { R"({"balance_due":1e308})", false, false },
        { R"({"balance_due":"1,234.50"})", false, false },
        { R"({"balance_due":"₹ 20"})", false, false },
        { R"({"balance_due":true})", false, false },
        { R"({"balance_due":[]})", false, false },
    };
    for (const auto& c : cases) {
        const PosBill bill = PosBill::fromJson(parsed(c.json));
        EXPECT_EQ(!std::isnan(bill.balanceDue), c.readable) << c.json;
        EXPECT_EQ(bill.isSettled(), c.settled) << c.json;
        EXPECT_NE(toPaise(bill.balanceDue), std::numeric_limits<qint64>::min()) << c.json;
    }
    const std::pair<const char*, double PosBill::*> amounts[] = { { "grand_total", &PosBill::grandTotal },
        { "paid_total", &PosBill::paidTotal }, { "subtotal", &PosBill::subtotal },
        { "tax_total", &PosBill::taxTotal }, { "discount_total", &PosBill::discountTotal },
        { "service_charge_total", &PosBill::serviceChargeTotal }, { "round_off", &PosBill::roundOff } };
    for (const auto& [key, field] : amounts) {
        EXPECT_TRUE(std::isnan(PosBill::fromJson(Json { { key, 1e17 } }).*field)) << key;
    }
    EXPECT_FALSE(PosBill::fromJson(parsed(R"({"paid_total":"1,000"})")).canDiscard());
    EXPECT_TRUE(std::isnan(PosOrder::fromJson(parsed(R"({"grand_total":"1,234.50"})")).grandTotal));
    EXPECT_TRUE(std::isnan(PosBillPayment::fromJson(parsed(R"({"amount":1e17})")).amount));
    EXPECT_TRUE(std::isnan(PosShift::fromJson(parsed(R"({"opening_cash":"-"})")).openingCash));
    EXPECT_EQ(PosDailyReport::fromJson(parsed(R"({"gross_sales":"2500.5"})")).grossSales, 2500.5);
}

// What the service did not send is unknown, never 0: a bill's subtotal and
// tax, a payment's amount, today's figures; a figure that cannot be below 0
// is unknown when it is. A bill's discount and service charge are 0 when
// absent; its round-off, which its total cannot be explained without, is unknown.
TEST(PosExtremeValuesTest, MoneyThatDidNotComeOrCannotBeIsUnknown)
{
    const PosBill bare = PosBill::fromJson(parsed(R"({"grand_total":75,"paid_total":75,"balance_due":0})"));
    EXPECT_TRUE(std::isnan(bare.subtotal));
    EXPECT_TRUE(std::isnan(bare.taxTotal));
    EXPECT_EQ(bare.discountTotal, 0);
    EXPECT_EQ(bare.serviceChargeTotal, 0);
    EXPECT_TRUE(std::isnan(bare.roundOff));
    EXPECT_TRUE(std::isnan(PosBillPayment::fromJson(parsed(R"({"payment_type":"cash"})")).amount));
    EXPECT_TRUE(std::isnan(PosBillPayment::fromJson(parsed(R"({"amount":null})")).amount));
    EXPECT_EQ(PosBillPayment::fromJson(parsed(R"({"amount":"75.50"})")).amount, 75.5);

    const struct {
        const char* json;
        std::optional<qint64> bills;
        std::optional<double> sales; // none: unknown
    } cases[] = {
        { R"({"bill_count":3,"gross_sales":120.5,"tax_total":6})", 3, 120.5 },
        { R"({"bill_count":0,"gross_sales":0,"tax_total":0})", 0, 0.0 },
        { R"({})", std::nullopt, std::nullopt },
        { R"({"bill_count":null,"gross_sales":null})", std::nullopt, std::nullopt },
        { R"({"bill_count":-5,"gross_sales":-5})", std::nullopt, std::nullopt },
        { R"({"bill_count":2.5,"gross_sales":"abc"})", std::nullopt, std::nullopt },
        { R"({"bill_count":"4","gross_sales":"1e17"})", 4, std::nullopt },
    };
    for (const auto& c : cases) {
        const PosDailyReport report = PosDailyReport::fromJson(parsed(c.json));
        EXPECT_EQ(report.billCount, c.bills) << c.json;
        EXPECT_EQ(std::isnan(report.grossSales), !c.sales.has_value()) << c.json;
        if (c.sales) {
            EXPECT_EQ(report.grossSales, *c.sales) << c.json;
        }
    }
}

TEST(PosExtremeValuesTest, LinesAndTablesAreBoundedAndTheirSumsNeverWrap)
{
    const struct {
        const char* json;
        qint64 quantity;
        bool priced; // the unit price reads as a number
    } lines[] = {
        { R"({"quantity":3,"unit_price":"12.5"})", 3, true },
        { R"({"quantity":9223372036854775807,"unit_price":10})", maxLineQuantity, true },
        { R"({"quantity":"9223372036854775807","unit_price":10})", maxLineQuantity, true },
        { R"({"quantity":-4,"unit_price":10})", 1, true },
        { R"({"quantity":0,"unit_price":0})", 1, true },
        { R"({"unit_price":-10})", 1, false },
        { R"({"unit_price":1e17})", 1, false },
        { R"({"unit_price":"1,234.50"})", 1, false },
    };
    for (const auto& c : lines) {
        const PosCartItem line = PosCartItem::fromJson(parsed(c.json));
        EXPECT_EQ(line.quantity, c.quantity) << c.json;
        EXPECT_EQ(!std::isnan(line.unitPrice), c.priced) << c.json;
        // A line whose price is unknown has an unknown total, never 0.
        const std::optional<qint64> total = cartLineTotalPaise(line);
        EXPECT_EQ(total.has_value(), c.priced) << c.json;
        EXPECT_GE(total.value_or(0), 0) << c.json;
    }
    const struct {
        const char* json;
        qint64 seats;
    } tables[] = {
        { R"({"seat_count":6})", 6 },
        { R"({"seat_count":9223372036854775807})", maxTableSeats },
        { R"({"seat_count":"-3"})", 0 },
        { R"({"seat_count":"many"})", 4 },
    };
    for (const auto& c : tables) {
        EXPECT_EQ(DiningTable::fromJson(parsed(c.json)).seatCount, c.seats) << c.json;
    }

    // Lines made here are not read, and their totals stop at the end of the range.
    const PosCartItem huge { .name = u"Thali"_qs, .unitPrice = maxPosAmount, .quantity = most };
    const PosCartItem small { .name = u"Tea"_qs, .unitPrice = 12.5, .quantity = 2 };
    EXPECT_EQ(cartLineTotalPaise(huge), most);
    EXPECT_EQ(cartSubtotalPaise({ small, huge, huge }), most);
    EXPECT_EQ(cartSubtotalPaise({ small, small }), 5000);
    EXPECT_EQ(groupCartItems({ huge, huge }).value(0).totalPaise(), most);
}

TEST(PosExtremeValuesTest, DraftsBoundTheirLinesAndTheNextLineIdNeverOverflows)
{
    const PosDraft draft = PosDraft::fromJson(parsed(R"({"dining_table_seat_count":"9223372036854775807",
        "items":[{"name":"Tea","unit_price":10,"quantity":9223372036854775807},
                 {"name":"Free","unit_price":"1,234.50"},
                 {"name":"Negative","unit_price":-5},
                 {"name":"Coffee","unit_price":"20"}]})"));
    EXPECT_EQ(draft.diningTableSeatCount, maxTableSeats);
    ASSERT_EQ(draft.items.size(), 2) << "lines whose price cannot be read are left out";
    EXPECT_EQ(draft.items[0].quantity, maxLineQuantity);
    EXPECT_EQ(draft.items[1].name, u"Coffee");
    EXPECT_EQ(PosDraft::fromLocal(draft.toLocal()).items, draft.items);

    const struct {
        QStringList ids;
        qint64 next;
    } cases[] = {
        { { u"line_3"_qs, u""_qs, u"line_7"_qs }, 8 },
        { { u"line_9223372036854775807"_qs, u"line_4"_qs }, 5 },
        { { u"line_9223372036854775806"_qs }, most },
        { { u"line_99999999999999999999"_qs }, 1 },
    };
    for (const auto& c : cases) {
        QList<PosCartItem> lines;
        for (const QString& id : c.ids) {
            lines.append(PosCartItem { .localId = id });
        }
        EXPECT_EQ(nextLineIdAfter(lines), c.next) << c.ids.join(u' ').toStdString();
    }
}

TEST(PosExtremeValuesTest, ItemsOfANegativeOrVastPriceAreOfferedWithThatPriceUnknown)
{
    const auto item = [](const char* name, double price, Json portions = Json::array()) {
        return CatalogItem::fromJson(
            { { "id", name }, { "name", name }, { "price", price }, { "portions", portions } });
    };
    const QList<CatalogSection> sections { { .items = {
                                                 item("Dosa", 80),
                                                 item("Refund", -80),
                                                 item("Vast", 1e17),
                                                 item("Thali", 150,
                                                     Json::array({ { { "id", "full" }, { "price", 150 } },
                                                         { { "id", "half" }, { "price", -1 } } })),
                                             } } };
    QStringList offered;
    QList<std::optional<double>> prices;
    for (const CatalogItem& choice : availableCatalogueItems(sections)) {
        for (const CatalogItemPortion& portion : choice.activePortions()) {
            offered.append(choice.name + u' ' + portion.id);
            prices.append(portion.price);
        }
    }
    EXPECT_EQ(offered,
        (QStringList { u"Dosa Dosa_portion_full"_qs, u"Refund Refund_portion_full"_qs, u"Thali full"_qs,
            u"Thali half"_qs, u"Vast Vast_portion_full"_qs }));
    EXPECT_EQ(
        prices, (QList<std::optional<double>> { 80.0, std::nullopt, 150.0, std::nullopt, std::nullopt }));
}

} // namespace
} // namespace dovrenta
