/*
 * Reads small JSON texts into the POS records through their fromJson functions and checks the
 * values that come out, and for cart lines also the JSON they write back. Two kinds of fallback
 * run through the tests: names, statuses and counts take a default when the input is missing or
 * unreadable, while several money figures become NaN, meaning unknown, so that they cannot pass
 * for 0. The records are built from literals inside each test, with no service and no shared
 * state, so the tests do not depend on their order.
 */
#include "features/pos/data/pos_bill_records.h"
#include "json_values.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dovrenta {
namespace {

using test::parsed;

TEST(PosRecordsTest, OrderLinesReadQuantitiesSeatsAndTexts)
{
    // A quantity is read differently by its JSON type: the number 2.9 is cut to 2, but the text
    // "2.5" is not a whole number and gives the default 1. A present seat_numbers list, even an
    // empty one, wins over seat_number, and entries that cannot be read are dropped without losing
    // the rest, so [2,"3","x",null] gives 2 and 3.
    const struct {
        const char* name;
        const char* json;
        qint64 quantity;
        QList<qint64> seats;
        std::optional<QString> notes;
    } cases[] = {
        { "quantity as text", R"({"quantity":"3"})", 3, {}, {} },
        { "2.5 as text falls back", R"({"quantity":"2.5"})", 1, {}, {} },
        { "2.9 as a number truncates", R"({"quantity":2.9})", 2, {}, {} },
        { "no quantity", R"({})", 1, {}, {} },
        { "a quantity beyond 64 bits falls back", R"({"quantity":1e300})", 1, {}, {} },
        { "seat list keeps readable entries", R"({"seat_numbers":[2,"3","x",null]})", 1, { 2, 3 }, {} },
        { "an empty seat list ignores seat_number", R"({"seat_numbers":[],"seat_number":4})", 1, {}, {} },
        { "a single seat as text", R"({"seat_number":"4"})", 1, { 4 }, {} },
        { "notes are trimmed, blanks are none", R"({"notes":"  less spicy "})", 1, {},
            QStringLiteral("less spicy") },
        { "blank notes", R"({"notes":"   "})", 1, {}, {} },
    };
    for (const auto& c : cases) {
        const PosCartItem line = PosCartItem::fromJson(parsed(c.json));
        EXPECT_EQ(line.quantity, c.quantity) << c.name;
        EXPECT_EQ(line.seatNumbers, c.seats) << c.name;
        EXPECT_EQ(line.notes, c.notes) << c.name;
        // These two fields belong to the cart on screen, so a line that was read must come out
        // with an empty localId and with its notes closed.
        EXPECT_TRUE(line.localId.isEmpty() && !line.showNotes) << c.name;
    }
    // Text and numbers stand in for each other in both directions: a price sent as "12.5" is read
    // as a number, and on the next line a name sent as 12 becomes text.
    EXPECT_EQ(PosCartItem::fromJson(parsed(R"({"unit_price":"12.5","name":12})")).unitPrice, 12.5);
    EXPECT_EQ(PosCartItem::fromJson(parsed(R"({"name":12})")).name, u"12");
    // Input of the wrong JSON type does not throw; it gives a line equal to a default-constructed
    // one.
    EXPECT_EQ(PosCartItem::fromJson(Json("not an object")), PosCartItem());
}

TEST(PosRecordsTest, LinesWriteTheirKeysInOrderAndOnlyWhenSet)
{
    // Applies one change to a base line and returns its JSON as text. The base has a localId on
    // purpose: no expected string contains it, which proves that it is never sent.
    const auto line = [](auto change) {
        PosCartItem item {
            .localId = QStringLiteral("l1"), .name = QStringLiteral("Dosa"), .unitPrice = 80, .quantity = 2
        };
        change(item);
        return json::dump(item.toJson());
    };
    // Comparing dumped text rather than parsed objects makes the key order and the number format
    // part of the check, so 80 must be written as 80.0 and the quantity as 2.
    const struct {
        const char* name;
        std::string written;
        const char* expected;
    } cases[] = {
        { "bare line", line([](PosCartItem&) {}), R"({"name":"Dosa","unit_price":80.0,"quantity":2})" },
        { "every key in order", line([](PosCartItem& i) {
             i.id = QStringLiteral("s1");
             i.catalogItemId = QStringLiteral("c1");
             i.portionId = QStringLiteral("p1");
             i.portionName = QStringLiteral("Half");
             i.divisionCount = 2;
             // The list keeps its given order, unsorted, and its first entry is also written as
             // seat_number: { 3, 1 } gives "seat_number":3 and "seat_numbers":[3,1].
             i.seatNumbers = { 3, 1 };
             i.notes = QStringLiteral("  crisp ");
             // Status and kitchenId are set here but are absent from the expected text: a line can
             // hold them, yet toJson leaves them out.
             i.status = QStringLiteral("prepared");
             i.kitchenId = QStringLiteral("k1");
         }),
            R"({"id":"s1","catalog_item_id":"c1","name":"Dosa","portion_id":"p1","portion_name":"Half",)"
            R"("unit_price":80.0,"quantity":2,"division_count":2,"seat_number":3,"seat_numbers":[3,1],"notes":"crisp"})" },
        { "division count 1 and blanks are left out", line([](PosCartItem& i) {
             i.id = QStringLiteral(" ");
             // A division count of 1 is treated like no division and is not written, whereas the 2
             // in the case before it is.
             i.divisionCount = 1;
             i.notes = QStringLiteral("   ");
         }),
            R"({"name":"Dosa","unit_price":80.0,"quantity":2})" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.written, c.expected) << c.name;
    }
}

TEST(PosRecordsTest, DisplayNamesAndCopies)
{
    // Only a portion that tells the customer something is appended. "Full" in either letter case
    // and a blank add nothing, and " Half " is trimmed before it is joined as "Dosa - Half".
    const struct {
        std::optional<QString> portion;
        const char* expected;
    } cases[] = {
        { QStringLiteral("Full"), "Dosa" },
        { QStringLiteral("FULL"), "Dosa" },
        { QStringLiteral(" "), "Dosa" },
        { std::nullopt, "Dosa" },
        { QStringLiteral(" Half "), "Dosa - Half" },
    };
    for (const auto& c : cases) {
        const PosCartItem line { .name = QStringLiteral("Dosa"), .portionName = c.portion };
        EXPECT_EQ(line.displayName(), QString::fromUtf8(c.expected));
    }
    const PosCartItem noted {
        .name = QStringLiteral("Tea"), .seatNumbers = { 2 }, .notes = QStringLiteral("hot")
    };
    // clearNotes wins even when new notes come in the same call. It is needed because leaving
    // notes unset means keeping them, as the next expectation shows, so an unset value cannot also
    // mean removal.
    EXPECT_FALSE(noted.copyWith({ .notes = QStringLiteral("cold"), .clearNotes = true }).notes);
    EXPECT_EQ(noted.copyWith({ .quantity = 4 }).notes, u"hot");
    EXPECT_EQ(noted.copyWith({ .quantity = 4 }).seatNumbers, QList<qint64> { 2 });
    // The single seat is derived from the list, here its only entry, and is not stored beside it.
    EXPECT_EQ(noted.seatNumber(), 2);
}

TEST(PosRecordsTest, TablesAreasAndLocksReadTheirDefaults)
{
    // Availability needs both an active table and the state "available". A boolean false makes a
    // free table unavailable, and a sent "ready_to_free" does the same although the status is
    // "free". The text "false" is not a boolean, so is_active keeps its default of true. A missing
    // or null state is derived from the status: "free" gives "available", "billed" gives
    // "occupied".
    const struct {
        const char* name;
        const char* json;
        bool active;
        const char* state;
        bool available;
    } tables[] = {
        { "text false is active", R"({"status":"free","is_active":"false"})", true, "available", true },
        { "boolean false is inactive", R"({"status":"free","is_active":false})", false, "available", false },
        { "billed without a state reads occupied", R"({"status":"billed"})", true, "occupied", false },
        { "a sent state is kept", R"({"status":"free","operational_state":"ready_to_free"})", true,
            "ready_to_free", false },
        { "a null state is derived", R"({"status":"free","operational_state":null})", true, "available",
            true },
        { "no status at all reads occupied", R"({})", true, "occupied", false },
    };
    for (const auto& c : tables) {
        const DiningTable table = DiningTable::fromJson(parsed(c.json));
        EXPECT_EQ(table.isActive, c.active) << c.name;
        EXPECT_EQ(table.operationalState, QString::fromUtf8(c.state)) << c.name;
        EXPECT_EQ(table.isAvailable(), c.available) << c.name;
    }
    const DiningTable defaults = DiningTable::fromJson(Json());
    EXPECT_TRUE(defaults.id.isEmpty() && defaults.diningAreaId.isEmpty());
    EXPECT_EQ(defaults.name, u"Table");
    EXPECT_EQ(defaults.seatCount, 4);
    // The default status is "free", yet the last case above derives "occupied" when no status was
    // sent. The derived state therefore cannot be worked out from the defaulted status field.
    EXPECT_EQ(defaults.status, u"free");
    EXPECT_EQ(defaults.sortOrder, 0);
    EXPECT_EQ(DiningArea::fromJson(Json::array()).name, u"Area");

    // A label that is not blank is shown alone. Otherwise the name is followed by the employee
    // code, trimmed and prefixed, so "Ravi" with " 017 " gives "Ravi (EMP-017)". With nothing
    // usable the owner is an empty text.
    const struct {
        const char* json;
        const char* owner;
    } locks[] = {
        { R"({"locked_by_name":"Ravi","locked_by_employee_code":" 017 ","owner_label":"  "})",
            "Ravi (EMP-017)" },
        { R"({"locked_by_name":"Ravi","owner_label":"Counter 2"})", "Counter 2" },
        { R"({"locked_by_employee_code":""})", "" },
    };
    for (const auto& c : locks) {
        EXPECT_EQ(PosTableLock::fromJson(parsed(c.json)).displayOwner(), QString::fromUtf8(c.owner))
            << c.json;
    }
}

TEST(PosRecordsTest, ABillKeepsItsOwnLinesTheChangeOfItsCashItsTipAndNothingDueOnceDiscarded)
{
    // Chai appears 4 times on the bill and 6 times in its order, so the quantity tells which list
    // billedLines() used. The payments cover change sent as text, change below 0 and change not
    // sent.
    const PosBill bill = PosBill::fromJson(parsed(R"({"subtotal":300,"balance_due":315,
        "items":[{"name":"Chai","unit_price":20,"quantity":4},{"name":"Gobi","unit_price":110,"quantity":2}],
        "order":{"items":[{"name":"Chai","unit_price":20,"quantity":6}]},
        "payments":[{"payment_type":"cash","amount":273,"change_returned":"227"},
            {"payment_type":"cash","amount":1,"change_returned":-5},{"payment_type":"upi","amount":2}]})"));
    // ASSERT stops the test here, because indexing a list that came out too short would be
    // undefined behaviour.
    ASSERT_EQ(bill.billedLines().size(), 2);
    EXPECT_EQ(bill.billedLines()[0].quantity, 4);
    ASSERT_EQ(bill.payments.size(), 3);
    EXPECT_EQ(bill.payments[0].changeReturned, 227);
    EXPECT_EQ(bill.payments[1].changeReturned, 0) << "a negative change is none";
    EXPECT_EQ(bill.payments[2].changeReturned, 0);
    EXPECT_EQ(bill.amountDue(), 315);
    EXPECT_EQ(bill.tipAmount, 0) << "a bill from before tips were kept has none";
    EXPECT_EQ(PosBill::fromJson(parsed(R"({"tip_amount":"7"})")).tipAmount, 7);
    // NaN is not equal to anything, itself included, so unknown figures need isnan; EXPECT_EQ
    // could never match them.
    EXPECT_TRUE(std::isnan(PosBill::fromJson(parsed(R"({"tip_amount":-5})")).tipAmount))
        << "a tip below 0 is unknown";
    EXPECT_TRUE(std::isnan(PosBill::fromJson(parsed(R"({"tip_amount":"seven"})")).tipAmount));
    // Only the status changes on this copy, and its balance stays 315. The 0 below therefore comes
    // from amountDue() looking at the status, not from the stored figure.
    PosBill discarded = bill;
    discarded.status = QStringLiteral("discarded");
    EXPECT_EQ(discarded.amountDue(), 0);

    // A rate is a percentage. 5 and "12.5" are accepted, while 140, -1 and a missing rate become 0
    // and not NaN, unlike the tip above.
    const struct {
        const char* json;
        double rate;
    } profiles[] = { { R"({"id":"gst-5","rate":5})", 5 }, { R"({"rate":"12.5"})", 12.5 },
        { R"({"rate":140})", 0 }, { R"({"rate":-1})", 0 }, { "{}", 0 } };
    for (const auto& c : profiles) {
        EXPECT_EQ(TaxProfile::fromJson(parsed(c.json)).rate, c.rate) << c.json;
    }
}

// A figure that cannot be below 0 and is, and a round-off that did not come,
// are unknown, never summed or printed as they came or as 0.
TEST(PosRecordsTest, ABillsFiguresBelowZeroAndAMissingRoundOffAreUnknown)
{
    const PosBill bill = PosBill::fromJson(parsed(R"({"subtotal":-5,"tax_total":-0.5,"grand_total":-1,
        "paid_total":-75,"discount_total":-3,"service_charge_total":-2,"balance_due":-4,
        "payments":[{"amount":-75},{"amount":75}]})"));
    // All of these were sent below 0 except roundOff, which was not sent at all. One negative
    // payment leaves its neighbour of 75 readable.
    for (const double figure : { bill.subtotal, bill.taxTotal, bill.grandTotal, bill.paidTotal,
             bill.discountTotal, bill.serviceChargeTotal, bill.payments[0].amount, bill.roundOff }) {
        EXPECT_TRUE(std::isnan(figure)) << figure;
    }
    EXPECT_EQ(bill.payments[1].amount, 75);
    EXPECT_EQ(bill.balanceDue, -4) << "a balance below 0 is what was paid beyond the total";
    // A round-off may be negative, since rounding down lowers the total, so only its absence makes
    // it unknown. A null discount has a natural meaning, none, and reads as 0.
    const PosBill rounded = PosBill::fromJson(parsed(R"({"round_off":-0.45,"discount_total":null})"));
    EXPECT_EQ(rounded.roundOff, -0.45);
    EXPECT_EQ(rounded.discountTotal, 0) << "a bill without a discount has none";
}

TEST(PosRecordsTest, BillsOrdersAndTheirPlaceholders)
{
    // The second and fifth cases differ only in paid_total. Both are settled by a balance of 0,
    // but discarding also needs a paid total that is known to be 0. A discarded bill does not
    // count as settled, even with a balance of 0.
    const struct {
        const char* json;
        bool settled;
        bool discardable;
    } bills[] = {
        { R"({"balance_due":0,"status":"discarded"})", false, false },
        { R"({"balance_due":0,"paid_total":0,"status":"final"})", true, true },
        { R"({"balance_due":"12","paid_total":"5"})", false, false },
        // Amounts that cannot be read, or that are null or missing, are unknown:
        // they never settle a bill nor let it be discarded.
        { R"({"balance_due":"not a number","paid_total":"-"})", false, false },
        { R"({"balance_due":0,"status":"final"})", true, false },
        { R"({"balance_due":null,"paid_total":null})", false, false },
    };
    for (const auto& c : bills) {
        const PosBill bill = PosBill::fromJson(parsed(c.json));
        EXPECT_EQ(bill.isSettled(), c.settled) << c.json;
        EXPECT_EQ(bill.canDiscard(), c.discardable) << c.json;
    }
    EXPECT_TRUE(PosBill::fromJson(parsed(R"({"payments":{"id":"p"}})")).payments.isEmpty());
    // The 7 is not a payment object, yet it keeps its place as a payment made of defaults, so the
    // list has two entries. Unreadable seat numbers, by contrast, are dropped from theirs.
    const PosBill bill
        = PosBill::fromJson(parsed(R"({"payments":[{"amount":"50"},7],"order":{"items":[{}]}})"));
    ASSERT_EQ(bill.payments.size(), 2);
    EXPECT_EQ(bill.payments[0].amount, 50);
    EXPECT_EQ(bill.payments[1].paymentType, u"cash");
    ASSERT_TRUE(bill.order);
    EXPECT_EQ(bill.order->items.size(), 1);
    EXPECT_EQ(bill.status, u"generated");

    // The number 7 and a missing type both fall back to eatIn. The delivery check after the loop
    // proves that the fallback does not swallow a known type.
    for (const char* type : { R"({"order_type":"Eat_in"})", R"({"order_type":7})", "{}" }) {
        EXPECT_EQ(posOrderTypeFromWire(json::readText(parsed(type), "order_type")), PosOrderType::eatIn)
            << type;
    }
    EXPECT_EQ(posOrderTypeFromWire(QStringLiteral("delivery")), PosOrderType::delivery);

    // A coordinate that cannot be read is left empty and not set to 0, because 0 is a real
    // longitude.
    const PosOrder order = PosOrder::fromJson(
        parsed(R"({"latitude":"9.9","longitude":"x","table":null,"grand_total":"99.5"})"));
    EXPECT_EQ(order.latitude, 9.9);
    EXPECT_FALSE(order.longitude);
    EXPECT_FALSE(order.table);
    EXPECT_EQ(order.grandTotal, 99.5);

    // An empty object and null mean different things: "area":{} gives an area made of defaults,
    // while "lock":null gives no lock.
    const PosTableDetails details = PosTableDetails::fromJson(parsed(R"({"lock":null,"area":{}})"));
    EXPECT_EQ(details.table.name, u"Table");
    EXPECT_TRUE(details.area && !details.lock);
    const TableSessionSummary session = TableSessionSummary::fromJson(
        parsed(R"({"started_at":"2026-01-15T06:30:00Z","ended_at":"","order_count":"2"})"));
    EXPECT_EQ(session.startedAt, QDateTime(QDate(2026, 1, 15), QTime(6, 30), Qt::UTC));
    EXPECT_FALSE(session.endedAt);
    EXPECT_EQ(session.orderCount, 2);
    // An empty shift object still counts as a shift and equals a default one. Text in place of the
    // area list gives an empty list.
    const PosBootstrap bootstrap = PosBootstrap::fromJson(parsed(R"({"active_shift":{},"areas":"x"})"));
    EXPECT_EQ(bootstrap.activeShift, PosShift {});
    EXPECT_TRUE(bootstrap.areas.isEmpty());
}

// A table session's totals that did not come, or cannot be read, are
// unknown, never 0.
TEST(PosRecordsTest, ATableSessionsTotalsThatDidNotComeAreUnknown)
{
    // In the third case 1e17 is a valid JSON number but too large to be accepted as an amount, so
    // it is unknown like null or "abc". A sent 0 stays 0, which keeps "nothing paid" apart from
    // "not known".
    const struct {
        const char* json;
        std::optional<double> grandTotal, paidTotal; // none: unknown
    } cases[] = {
        { R"({"id":"s-1"})", std::nullopt, std::nullopt },
        { R"({"grand_total":null,"paid_total":"abc"})", std::nullopt, std::nullopt },
        { R"({"grand_total":500,"paid_total":1e17})", 500, std::nullopt },
        { R"({"grand_total":"500","paid_total":0})", 500, 0 },
    };
    for (const auto& c : cases) {
        const TableSessionSummary session = TableSessionSummary::fromJson(Json::parse(c.json));
        const std::pair<double, std::optional<double>> figures[]
            = { { session.grandTotal, c.grandTotal }, { session.paidTotal, c.paidTotal } };
        for (const auto& [read, expected] : figures) {
            // The two outcomes need separate checks, as comparing a NaN for equality would fail
            // even where NaN is expected.
            if (expected) {
                EXPECT_EQ(read, *expected) << c.json;
            } else {
                EXPECT_TRUE(std::isnan(read)) << c.json;
            }
        }
    }
}

} // namespace
} // namespace dovrenta
