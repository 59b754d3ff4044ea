// The bills of POS orders on the sandbox: a bill follows its order's lines,
// edited at the POS or on the orders list, takes no payment once nothing is
// due on it nor one beyond what is due, an order moves to another table with
// its session and bills, a table with a bill due or an order unpaid is not
// freed, a line added on the orders list goes to the kitchen, a sent line
// raised or lowered reaches the kitchen's tickets once, and a table's history
// lists its sessions by the business day.
#include "core/utils/clock.h"
#include "fake_clock.h"
#include "https_test_client.h"
#include "sandbox_route_client.h"

#include <gtest/gtest.h>

using namespace dovrenta;
using namespace dovrenta::sandbox;

namespace {

class PosBillRoutesTest : public testing::Test {
protected:
    TenantPos& pos() { return service_.pos().of(service_.store().tenants().front()); }

    QString tableId(const char* name)
    {
        for (const Json& area : pos().areas) {
            for (const Json& table : json::readList(area, "tables")) {
                if (json::readText(table, "name") == QLatin1String(name)) {
                    return json::readText(table, "id");
                }
            }
        }
        ADD_FAILURE() << name;
        return {};
    }

    Json tableDetails(const char* name)
    {
        return admin_.send("GET", u"/pos/tables/" + tableId(name) + u"/details")["data"];
    }

    // A dine-in order at the table `tableName`, billed at 315: one paneer tikka and four chai.
    Json billedDineIn(const char* tableName)
    {
        const Json lines = Json::array({ line("Paneer Tikka", 240, 1), line("Chai", 15, 4) });
        const Json order = admin_.send("POST", u"/pos/orders"_qs,
            Json { { "order_type", "eat_in" }, { "dining_table_id", tableId(tableName).toStdString() },
                { "items", lines } })["data"];
        bill(order);
        return order;
    }

    // A takeaway order's bill of 126: one meals.
    Json billedTakeaway()
    {
        return bill(admin_.send("POST", u"/pos/orders"_qs,
            Json { { "order_type", "takeaway" }, { "customer_name", "Asha" },
                { "items", Json::array({ line("Meals", 120, 1) }) } })["data"]);
    }

    Json bill(const Json& order)
    {
        return admin_.send("POST", u"/pos/orders/" + json::readText(order, "id") + u"/bill")["data"];
    }

    Json settle(const Json& bill, double amount, int status = 200)
    {
        return admin_.send("POST", u"/pos/bills/" + json::readText(bill, "id") + u"/settle",
            Json { { "payments", Json::array({ { { "payment_type", "cash" }, { "amount", amount } } }) } },
            status);
    }

    static Json line(const char* name, double price, int quantity)
    {
        return Json { { "name", name }, { "unit_price", price }, { "quantity", quantity } };
    }

    // The order's lines after two chai were cancelled and a gobi and a chai added: 450.
    static Json grown(const Json& order)
    {
        Json lines = order["items"];
        lines[1]["quantity"] = 2;
        lines.push_back(line("Gobi Manchurian", 165, 1));
        lines.push_back(line("Chai", 15, 1));
        return lines;
    }

    // Only the paneer tikka left: 240.
    static Json shrunk(const Json& order) { return Json::array({ order["items"][0] }); }

    Json patch(const Json& order, Json body, int status = 200)
    {
        return admin_.send("PATCH", u"/pos/orders/" + json::readText(order, "id"), body, status);
    }

    // The order's kitchen tickets as the service holds them, each as its lines
    // ("Chai 3", "Chai 1 voided") in order.
    std::vector<std::string> kitchenTickets(const Json& order)
    {
        std::vector<std::string> tickets;
        const Json read = admin_.send("GET", u"/pos/orders/" + json::readText(order, "id"))["data"];
        for (const Json& ticket : json::readList(read, "kitchen_tickets")) {
            QStringList shown;
            for (const Json& item : json::readList(ticket, "items")) {
                shown.append(json::readText(item, "name") + u' '
                    + QString::number(json::readInt(item, "quantity"))
                    + (json::present(item, "voided_at") ? u" voided"_qs : QString()));
            }
            tickets.push_back(shown.join(u", "_qs).toStdString());
        }
        return tickets;
    }

    test::FakeClock clock_;
    SandboxService service_;
    test::SandboxRouteClient admin_ { service_, QStringLiteral("9847000002") };
    // Only an owner changes recorded payments.
    test::SandboxRouteClient owner_ { service_, QStringLiteral("9847000001") };
};

TEST_F(PosBillRoutesTest, ABillFollowsItsOrdersLinesButNeverBelowWhatWasPaidOnIt)
{
    const struct {
        const char* table;
        double paid; // before the edit
        bool grows;
        int status;
        double subtotal, tax, roundOff, total, balance;
        const char* billStatus;
        const char* tableStatus;
    } cases[] = {
        { "T1", 0, true, 200, 450, 22.5, 0.5, 473, 473, "generated", "billed" },
        { "T3", 100, true, 200, 450, 22.5, 0.5, 473, 373, "generated", "billed" },
        // Paid in full, the order grows: the bill is open again for the difference.
        { "T6", 315, true, 200, 450, 22.5, 0.5, 473, 158, "generated", "billed" },
        { "T7", 0, false, 200, 240, 12, 0, 252, 252, "generated", "billed" },
        // Paid in full, the order would total less than the payments: refused, the bill as it was.
        { "T8", 315, false, 422, 300, 15, 0, 315, 0, "final", "needs_cleaning" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const Json order = billedDineIn(c.table);
        const Json billed = bill(order);
        if (c.paid > 0) {
            settle(billed, c.paid);
        }
        const Json answer
            = patch(order, Json { { "items", c.grows ? grown(order) : shrunk(order) } }, c.status);
        if (c.status != 200) {
            EXPECT_EQ(answer.value("message", ""),
                json::readText(billed, "bill_number").toStdString()
                    + " has ₹315 paid: the order cannot total less than that.");
        }

        // Billing the order again answers the same bill, as it now stands.
        const Json repriced = bill(order);
        EXPECT_EQ(repriced["id"], billed["id"]);
        EXPECT_EQ(repriced.value("subtotal", -1.0), c.subtotal);
        EXPECT_EQ(repriced.value("tax_total", -1.0), c.tax);
        EXPECT_EQ(repriced.value("round_off", -1.0), c.roundOff);
        EXPECT_EQ(repriced.value("grand_total", -1.0), c.total);
        EXPECT_EQ(repriced.value("paid_total", -1.0), c.paid);
        EXPECT_EQ(repriced.value("balance_due", -1.0), c.balance);
        EXPECT_EQ(repriced.value("status", ""), c.billStatus);
        EXPECT_EQ(tableDetails(c.table)["table"].value("status", ""), c.tableStatus);
    }
}

TEST_F(PosBillRoutesTest, AfterADiscardTheOrdersNextBillIsANewOneOfItsLinesAndCounts)
{
    const Json order = billedDineIn("T1");
    const Json discarded = bill(order);
    admin_.send("POST", u"/pos/bills/" + json::readText(discarded, "id") + u"/discard");
    patch(order, Json { { "items", grown(order) } });

    const Json fresh = bill(order);
    EXPECT_NE(fresh["id"], discarded["id"]);
    EXPECT_NE(fresh["bill_number"], discarded["bill_number"]);
    EXPECT_EQ(fresh.value("grand_total", -1.0), 473);
    EXPECT_EQ(fresh.value("balance_due", -1.0), 473);
    const Json kept = admin_.send("GET", u"/pos/bills/" + json::readText(discarded, "id"))["data"];
    EXPECT_EQ(kept.value("status", ""), "discarded");
    EXPECT_EQ(kept.value("grand_total", -1.0), 315);
    EXPECT_EQ(tableDetails("T1")["table"].value("status", ""), "billed");

    const Json day = admin_.send("GET", u"/pos/reports/daily"_qs)["data"];
    EXPECT_EQ(day.value("bill_count", -1), 1);
    EXPECT_EQ(day.value("gross_sales", -1.0), 473);
}

TEST_F(PosBillRoutesTest, APaymentOnABillWithNothingDueIsRefusedAndTheBillStaysAsItWas)
{
    const Json billed = billedTakeaway();
    ASSERT_EQ(billed.value("grand_total", -1.0), 126);
    settle(billed, 126);

    const Json refused = settle(billed, 50, 422);
    EXPECT_EQ(refused.value("message", ""),
        "Nothing is due on " + json::readText(billed, "bill_number").toStdString()
            + ": it takes no more payments.");
    const Json kept = admin_.send("GET", u"/pos/bills/" + json::readText(billed, "id"))["data"];
    EXPECT_EQ(kept.value("paid_total", -1.0), 126);
    EXPECT_EQ(kept.value("balance_due", -1.0), 0);
    EXPECT_EQ(kept["payments"].size(), 1u);
}

TEST_F(PosBillRoutesTest, APaymentThatWouldTakeABillBelowZeroDueIsRefusedAndTheBillStaysAsItWas)
{
    const Json billed = billedTakeaway();
    ASSERT_EQ(billed.value("grand_total", -1.0), 126);
    const QString billPath = u"/pos/bills/" + json::readText(billed, "id");
    const auto cash = [](double amount) { return Json { { "payment_type", "cash" }, { "amount", amount } }; };
    const Json first = admin_.send(
        "POST", billPath + u"/settle", Json { { "payments", Json::array({ cash(100) }) } })["data"];
    const QString paymentPath = u"/pos/bill-payments/" + json::readText(first["payments"][0], "id");
    const std::string number = json::readText(billed, "bill_number").toStdString();

    const struct {
        const char* what;
        const test::SandboxRouteClient& caller;
        QByteArray method;
        QString path;
        Json body;
        int status;
        double paid;
    } cases[] = {
        { "a settlement beyond the due", admin_, "POST", billPath + u"/settle",
            Json { { "payments", Json::array({ cash(500) }) } }, 422, 100 },
        { "payments adding up beyond the due", admin_, "POST", billPath + u"/settle",
            Json { { "payments", Json::array({ cash(20), cash(7) }) } }, 422, 100 },
        { "an edit beyond the total", owner_, "PATCH", paymentPath, cash(126.5), 422, 100 },
        { "an edit up to the total", owner_, "PATCH", paymentPath, cash(126), 200, 126 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json answer = c.caller.send(c.method, c.path, c.body, c.status);
        if (c.status != 200) {
            EXPECT_EQ(
                answer.value("message", ""), number + " has ₹26 due: a payment cannot take it below zero.");
        }
        const Json kept = admin_.send("GET", billPath)["data"];
        EXPECT_EQ(kept.value("paid_total", -1.0), c.paid);
        EXPECT_EQ(kept.value("balance_due", -1.0), 126 - c.paid);
        EXPECT_EQ(kept["payments"].size(), 1u);
    }
}

// A bill's tax is a whole number of paise, halves up, over a subtotal summed
// in paise, as the POS prices it; the order totals what its bill does.
TEST_F(PosBillRoutesTest, ABillIsPricedInWholePaiseWithHalvesUp)
{
    const struct {
        double price;
        int quantity;
        double subtotal, tax, roundOff, total;
    } cases[] = {
        { 20.5, 1, 20.5, 1.03, 0.47, 22 },
        { 21.5, 1, 21.5, 1.08, 0.42, 23 },
        { 40971.9, 1, 40971.9, 2048.6, 0.5, 43021 },
        // Each line is charged its price in whole paise, as the POS charges it: 30 × ₹0.11, not ₹3.15.
        { 0.105, 30, 3.3, 0.17, -0.47, 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        const Json order = admin_.send("POST", u"/pos/orders"_qs,
            Json { { "order_type", "takeaway" },
                { "items", Json::array({ line("Meals", c.price, c.quantity) }) } })["data"];
        EXPECT_EQ(order.value("grand_total", -1.0), c.total);
        EXPECT_EQ(order.value("round_off", -1.0), c.roundOff);
        const Json billed = bill(order);
        EXPECT_EQ(billed.value("subtotal", -1.0), c.subtotal);
        EXPECT_EQ(billed.value("tax_total", -1.0), c.tax);
        EXPECT_EQ(billed.value("round_off", -1.0), c.roundOff);
        EXPECT_EQ(billed.value("grand_total", -1.0), c.total);
    }
}

// Lines and payments the POS could not read, or that round to no paisa, are
// refused with the field named; nothing is stored of them.
TEST_F(PosBillRoutesTest, LinesAndPaymentsBeyondWhatThePosReadsAreRefusedNamingTheField)
{
    const Json meals = line("Meals", 120, 1);
    const auto with = [&meals](const char* key, Json value) {
        Json changed = meals;
        changed[key] = std::move(value);
        return Json { { "order_type", "takeaway" }, { "items", Json::array({ changed }) } };
    };
    const struct {
        const char* what;
        Json body;
        const char* field; // empty: taken
    } orders[] = {
        { "a quantity of 1.5", with("quantity", 1.5), "items.0.quantity" },
        { "a quantity of 0", with("quantity", 0), "items.0.quantity" },
        { "a quantity beyond the POS's", with("quantity", 1001), "items.0.quantity" },
        { "a quantity of 2.0", with("quantity", 2.0), "" },
        { "a quantity of \"3\"", with("quantity", "3"), "" },
        { "a price of 1e308", with("unit_price", 1e308), "items.0.unit_price" },
        { "a price of 1e17", with("unit_price", 1e17), "items.0.unit_price" },
        { "a price below 0", with("unit_price", -1), "items.0.unit_price" },
        { "a price that is no number", with("unit_price", "abc"), "items.0.unit_price" },
        { "a price of 0.004", with("unit_price", 0.004), "items.0.unit_price" },
        { "a thousand meals", with("quantity", 1000), "" },
        { "a total beyond the POS's", with("unit_price", 1e10), "items" },
    };
    const std::size_t before = pos().orders.size();
    std::size_t taken = 0;
    for (const auto& c : orders) {
        SCOPED_TRACE(c.what);
        const bool refused = *c.field != '\0';
        const Json answer = admin_.send("POST", u"/pos/orders"_qs, c.body, refused ? 422 : 200);
        taken += refused ? 0 : 1;
        if (refused) {
            EXPECT_TRUE(answer["errors"].contains(c.field)) << answer.dump();
        }
    }
    EXPECT_EQ(pos().orders.size(), before + taken);

    const Json billed = billedTakeaway();
    const QString billPath = u"/pos/bills/" + json::readText(billed, "id");
    const auto payment = [](const char* type, Json amount) {
        return Json { { "payment_type", type }, { "amount", std::move(amount) } };
    };
    Json card = payment("card", 10);
    card["change_returned"] = 5;
    const struct {
        const char* what;
        Json payment;
        const char* field;
    } payments[] = {
        { "a payment of 0.004", payment("cash", 0.004), "payments.0.amount" },
        { "a payment of 0", payment("cash", 0), "payments.0.amount" },
        { "a payment of 1e308", payment("cash", 1e308), "payments.0.amount" },
        { "a payment type of wallet", payment("wallet", 10), "payments.0.payment_type" },
        { "change returned on a card payment", card, "payments.0.change_returned" },
    };
    for (const auto& c : payments) {
        SCOPED_TRACE(c.what);
        const Json answer = admin_.send(
            "POST", billPath + u"/settle", Json { { "payments", Json::array({ c.payment }) } }, 422);
        EXPECT_TRUE(answer["errors"].contains(c.field)) << answer.dump();
    }
    const Json kept = admin_.send("GET", billPath)["data"];
    EXPECT_EQ(kept.value("paid_total", -1.0), 0);
    EXPECT_TRUE(kept["payments"].empty());
}

// Editing the notes of a cash payment keeps the change handed back with it.
TEST_F(PosBillRoutesTest, AnEditedCashPaymentKeepsItsChangeReturned)
{
    const Json billed = billedTakeaway();
    const Json settled = admin_.send("POST", u"/pos/bills/" + json::readText(billed, "id") + u"/settle",
        Json { { "payments",
            Json::array({ { { "payment_type", "cash" }, { "amount", 126 },
                { "change_returned", 74 } } }) } })["data"];
    const QString paymentPath = u"/pos/bill-payments/" + json::readText(settled["payments"][0], "id");
    const Json noted = owner_.send("PATCH", paymentPath,
        Json { { "payment_type", "cash" }, { "amount", 126 }, { "notes", "Table 4" } })["data"];
    EXPECT_EQ(noted["payments"][0].value("change_returned", -1.0), 74);
    EXPECT_EQ(noted["payments"][0].value("notes", ""), "Table 4");
    const Json moved = owner_.send("PATCH", paymentPath,
        Json { { "payment_type", "upi" }, { "amount", 126 }, { "notes", "Table 4" } })["data"];
    EXPECT_FALSE(moved["payments"][0].contains("change_returned"));
}

// A table's history is filtered by the business day in India a session
// started on: 20:00 UTC is 01:30 the next day there.
TEST_F(PosBillRoutesTest, TheTableHistoryFiltersSessionsByTheBusinessDayInIndia)
{
    const QString table = tableId("T1");
    for (const char* startedAt : { "2026-01-15T17:00:00.000Z", "2026-01-15T20:00:00.000Z" }) {
        const Json order = admin_.send("POST", u"/pos/orders"_qs,
            Json { { "order_type", "eat_in" }, { "dining_table_id", table.toStdString() },
                { "items", Json::array({ line("Chai", 15, 1) }) } })["data"];
        // A table is freed once its order is paid or cancelled.
        admin_.send("POST", u"/orders/" + json::readText(order, "id") + u"/status",
            Json { { "status", "cancelled" } });
        admin_.send("POST", u"/pos/tables/" + table + u"/status", Json { { "status", "free" } });
        Json* session = pos().find(pos().sessions, json::readText(order, "table_session_id"));
        ASSERT_NE(session, nullptr);
        (*session)["started_at"] = startedAt;
    }
    const struct {
        const char* day;
        std::vector<std::string> started;
    } cases[] = {
        { "2026-01-15", { "2026-01-15T17:00:00.000Z" } },
        { "2026-01-16", { "2026-01-15T20:00:00.000Z" } },
        { "2026-01-17", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        const QString day = QString::fromLatin1(c.day);
        const Json listed
            = admin_.send("GET", u"/pos/tables/" + table + u"/sessions?from=" + day + u"&to=" + day)["data"];
        std::vector<std::string> started;
        for (const Json& session : listed) {
            started.push_back(session.value("started_at", std::string()));
        }
        EXPECT_EQ(started, c.started);
    }
}

TEST_F(PosBillRoutesTest, AnOrderMovesToAFreeTableWithItsSessionAndBillsOrIsRefusedWithTheReason)
{
    const Json order = billedDineIn("T1");
    const Json moved = patch(
        order, Json { { "items", order["items"] }, { "dining_table_id", tableId("T3").toStdString() } });
    EXPECT_EQ(moved.value("message", ""), "Order moved to T3.");
    EXPECT_EQ(moved["data"].value("dining_table_id", ""), tableId("T3").toStdString());

    const Json to = tableDetails("T3");
    EXPECT_EQ(to["table"].value("status", ""), "billed");
    ASSERT_EQ(to["orders"].size(), 1u);
    EXPECT_EQ(to["orders"][0]["id"], order["id"]);
    ASSERT_EQ(to["bills"].size(), 1u);
    EXPECT_EQ(to["bills"][0].value("dining_table_id", ""), tableId("T3").toStdString());
    EXPECT_EQ(to["session"].value("id", ""), order.value("table_session_id", ""));
    const Json from = tableDetails("T1");
    EXPECT_EQ(from["table"].value("status", ""), "free");
    EXPECT_TRUE(from["session"].is_null());
    EXPECT_TRUE(admin_.send("GET", u"/pos/tables/" + tableId("T1") + u"/bills")["data"].empty());

    pos().locks.insert(tableId("T6"),
        Json { { "dining_table_id", tableId("T6").toStdString() }, { "locked_by_name", "Ravi" },
            { "session_id", "pos-other" },
            { "last_heartbeat_at",
                Clock::current().now().toUTC().toString(Qt::ISODateWithMs).toStdString() } });
    const struct {
        QString table;
        int status;
        const char* message;
    } refusals[] = {
        { tableId("T2"), 409, "T2 is not free: the order cannot move there." },
        { tableId("T6"), 409, "This table is being served by Ravi." },
        { QStringLiteral("no-such-table"), 422, "The table does not exist." },
    };
    for (const auto& refusal : refusals) {
        const Json answer = patch(order,
            Json { { "items", order["items"] }, { "dining_table_id", refusal.table.toStdString() } },
            refusal.status);
        EXPECT_EQ(answer.value("message", ""), refusal.message);
    }
    const Json stays = admin_.send("GET", u"/pos/orders/" + json::readText(order, "id"))["data"];
    EXPECT_EQ(stays.value("dining_table_id", ""), tableId("T3").toStdString());
    EXPECT_EQ(tableDetails("T3")["table"].value("status", ""), "billed");
}

// An edit on the orders list (PUT /orders/{id}) of an order with a bill
// reaches the bill by the rule of the POS's edit: priced again, never below
// what was paid on it, and the order's payments stay those of its bill.
TEST_F(PosBillRoutesTest, AnEditOnTheOrdersListReachesTheBillAsThePosEditDoes)
{
    // 510 + 60 = 570 and 5% tax: 598.50, billed 599; a chai of 30 more: 600 + 30 = 630.
    const struct {
        const char* what;
        double paid;
        bool grows; // else the lassi is taken away: 536
        bool atThePos; // else on the orders list
        Json sent; // what else the orders list sends
        int status;
        const char* refusal; // after the bill's number
        double total, balance;
    } cases[] = {
        { "grown", 0, true, false, Json::object(), 200, "", 630, 630 },
        { "grown at the POS", 0, true, true, Json::object(), 200, "", 630, 630 },
        { "grown once paid", 599, true, false, Json::object(), 200, "", 630, 31 },
        { "shrunk below what was paid", 599, false, false, Json::object(), 422,
            " has ₹599 paid: the order cannot total less than that.", 599, 0 },
        { "shrunk below what was paid at the POS", 599, false, true, Json::object(), 422,
            " has ₹599 paid: the order cannot total less than that.", 599, 0 },
        { "a paid amount typed", 599, true, false,
            Json { { "paid_amount", 630 }, { "payment_type", "cash" } }, 422, "", 599, 0 },
        { "the payment type changed", 599, true, false,
            Json { { "paid_amount", 599 }, { "payment_type", "online" } }, 422, "", 599, 0 },
        { "the paid figures sent as they are", 599, true, false,
            Json { { "paid_amount", 599 }, { "payment_type", "cash" } }, 200, "", 630, 31 },
        // A form that kept the old charges: 599 - 570 + the lines.
        { "an amount the bill does not make", 0, true, false, Json { { "order_amount", 629 } }, 422,
            " makes this order's amount ₹630: the amount follows the bill.", 599, 599 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json order = admin_.send("POST", u"/pos/orders"_qs,
            Json { { "order_type", "takeaway" }, { "customer_name", "Asha" },
                { "items", Json::array({ line("Veg Thali", 510, 1), line("Lassi", 60, 1) }) } })["data"];
        const Json billed = bill(order);
        ASSERT_EQ(billed.value("grand_total", -1.0), 599);
        if (c.paid > 0) {
            settle(billed, c.paid);
        }
        Json lines = order["items"];
        if (c.grows) {
            lines.push_back(line("Chai", 30, 1));
        } else {
            lines.erase(1);
        }
        // The orders list's form sends the amount the bill makes of the lines.
        Json body { { "items", lines }, { "order_amount", c.grows ? 630 : 536 }, { "order_type", "takeaway" },
            { "customer_name", "Asha" } };
        body.update(c.sent);
        const Json answer = c.atThePos
            ? patch(order, Json { { "items", lines } }, c.status)
            : admin_.send("PUT", u"/orders/" + json::readText(order, "id"), body, c.status);
        const std::string number = json::readText(billed, "bill_number").toStdString();
        if (c.status != 200) {
            EXPECT_EQ(answer.value("message", ""),
                number
                    + (*c.refusal != 0
                            ? std::string(c.refusal)
                            : std::string(
                                " holds this order's payments: they are taken and changed on the bill.")));
        }

        const Json repriced = bill(order);
        EXPECT_EQ(repriced["id"], billed["id"]);
        EXPECT_EQ(repriced.value("grand_total", -1.0), c.total);
        EXPECT_EQ(repriced.value("paid_total", -1.0), c.paid);
        EXPECT_EQ(repriced.value("balance_due", -1.0), c.balance);
        const Json stored = admin_.send("GET", u"/pos/orders/" + json::readText(order, "id"))["data"];
        EXPECT_EQ(stored.value("order_amount", -1.0), c.total);
        EXPECT_EQ(stored.value("paid_amount", -1.0), c.paid);
        EXPECT_EQ(stored["payment_type"], c.paid > 0 ? Json("cash") : Json());
    }
}

// A table with a bill due is not freed; once it is, a bill of its ended
// session changes nothing of the session that seats the next party.
TEST_F(PosBillRoutesTest, ATableWithABillDueIsNotFreedAndAnOldBillLeavesTheNextPartyAlone)
{
    const QString table = tableId("T7");
    const QString statusPath = u"/pos/tables/" + table + u"/status";
    const Json billed = bill(billedDineIn("T7"));
    const Json refused = admin_.send("POST", statusPath, Json { { "status", "free" } }, 422);
    EXPECT_EQ(refused.value("message", ""),
        "T7 has ₹315 due on " + json::readText(billed, "bill_number").toStdString()
            + ": a table is freed once its bills are paid.");
    EXPECT_EQ(tableDetails("T7")["table"].value("status", ""), "billed");
    EXPECT_FALSE(tableDetails("T7")["session"].is_null());

    const Json paid = settle(billed, 315)["data"];
    admin_.send("POST", statusPath, Json { { "status", "free" } });
    admin_.send("POST", u"/pos/orders"_qs,
        Json { { "order_type", "eat_in" }, { "dining_table_id", table.toStdString() },
            { "items", Json::array({ line("Chai", 15, 2) }) } });
    ASSERT_EQ(tableDetails("T7")["table"].value("status", ""), "occupied");

    // The old bill's payment is not taken back, and the next party's table stays as it is.
    const QString paymentPath = u"/pos/bill-payments/" + json::readText(paid["payments"][0], "id");
    owner_.send("DELETE", paymentPath, nullptr, 422);
    EXPECT_EQ(tableDetails("T7")["table"].value("status", ""), "occupied");
    const Json settledAgain = admin_.send("GET", u"/pos/bills/" + json::readText(billed, "id"))["data"];
    EXPECT_EQ(settledAgain.value("status", ""), "final");
    EXPECT_EQ(tableDetails("T7")["table"].value("status", ""), "occupied");
    EXPECT_EQ(tableDetails("T7")["table"].value("operational_state", ""), "occupied");
}

// Items sent to the kitchen (a bill of ₹22), then the bill discarded, or no
// bill made at all: the table is not freed while its order is neither paid
// nor cancelled; once the order is paid or cancelled it is.
TEST_F(PosBillRoutesTest, ATableWithAnUnpaidOrderIsNotFreedUntilTheOrderIsPaidOrCancelled)
{
    const struct {
        const char* name;
        bool billed, discarded;
        bool paid; // else cancelled
    } cases[] = {
        { "the bill discarded, then the order cancelled", true, true, false },
        { "never billed, then cancelled", false, false, false },
        { "never billed, then billed and paid", false, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString statusPath = u"/pos/tables/" + tableId("T8") + u"/status";
        const Json order = admin_.send("POST", u"/pos/orders"_qs,
            Json { { "order_type", "eat_in" }, { "dining_table_id", tableId("T8").toStdString() },
                { "items", Json::array({ line("Tea", 21, 1) }) } })["data"];
        if (c.billed) {
            const Json billed = bill(order);
            ASSERT_EQ(billed.value("grand_total", -1.0), 22);
            if (c.discarded) {
                admin_.send("POST", u"/pos/bills/" + json::readText(billed, "id") + u"/discard");
            }
        }
        const Json refused = admin_.send("POST", statusPath, Json { { "status", "free" } }, 422);
        EXPECT_EQ(refused.value("message", ""),
            "T8 has order " + json::readText(order, "order_number").toStdString()
                + " unpaid: a table is freed once its orders are paid or cancelled.");
        EXPECT_NE(tableDetails("T8")["table"].value("status", ""), "free");
        EXPECT_FALSE(tableDetails("T8")["session"].is_null());

        if (c.paid) {
            settle(bill(order), 22);
        } else {
            admin_.send("POST", u"/orders/" + json::readText(order, "id") + u"/status",
                Json { { "status", "cancelled" } });
        }
        admin_.send("POST", statusPath, Json { { "status", "free" } });
        EXPECT_EQ(tableDetails("T8")["table"].value("status", ""), "free");
    }
}

// The orders list keeps no line ids: its edit of a POS order is taken as the
// POS's Update KOT takes the lines. The lines it had keep their ids and
// kitchen state, an added line goes to the kitchen on a ticket of its own, a
// line the POS would refuse is refused, and once the table is freed the
// order's lines stay as they were paid.
TEST_F(PosBillRoutesTest, ALineAddedOnTheOrdersListGoesToTheKitchenAsUpdateKotSendsIt)
{
    const Json order = admin_.send("POST", u"/pos/orders"_qs,
        Json { { "order_type", "eat_in" }, { "dining_table_id", tableId("T6").toStdString() },
            { "items", Json::array({ line("Veg Thali", 510, 1), line("Lassi", 60, 1) }) } })["data"];
    const QString orderPath = u"/orders/" + json::readText(order, "id");
    // The lines as the orders list sends them: no ids, no kitchen state.
    const auto listed = [](const Json& lines) {
        Json sent = Json::array();
        for (const Json& kept : lines) {
            sent.push_back(Json { { "name", kept["name"] }, { "portion_name", nullptr },
                { "unit_price", kept["unit_price"] }, { "quantity", kept["quantity"] } });
        }
        return sent;
    };
    const auto put = [&](const Json& lines, int status = 200) {
        return admin_.send("PUT", orderPath,
            Json { { "items", lines }, { "order_type", "eat_in" }, { "customer_name", "Asha" } }, status);
    };
    const auto stored
        = [&] { return admin_.send("GET", u"/pos/orders/" + json::readText(order, "id"))["data"]; };
    const auto lineIds = [](const Json& kept) {
        std::vector<std::string> ids;
        for (const Json& line : kept["items"]) {
            ids.push_back(line.value("id", std::string()) + ' ' + line.value("status", std::string()));
        }
        return ids;
    };
    const std::vector<std::string> sentIds = lineIds(order);

    put(listed(order["items"]));
    EXPECT_EQ(lineIds(stored()), sentIds) << "the same lines keep their ids and kitchen state";
    EXPECT_EQ(stored()["kitchen_tickets"].size(), 1u);

    Json grown = listed(order["items"]);
    grown.push_back(line("Chai", 30, 2));
    put(grown);
    const Json withChai = stored();
    ASSERT_EQ(withChai["items"].size(), 3u);
    const std::vector<std::string> grownIds = lineIds(withChai);
    EXPECT_EQ(std::vector<std::string>(grownIds.begin(), grownIds.begin() + 2), sentIds);
    ASSERT_EQ(withChai["kitchen_tickets"].size(), 2u);
    const Json& ticket = withChai["kitchen_tickets"][1];
    ASSERT_EQ(ticket["items"].size(), 1u);
    EXPECT_EQ(ticket["items"][0].value("name", ""), "Chai");
    EXPECT_EQ(ticket["items"][0].value("quantity", 0), 2);
    EXPECT_EQ(withChai["items"][2].value("status", ""), "sent");
    EXPECT_EQ(withChai.value("grand_total", -1.0), 662);

    Json half = listed(withChai["items"]);
    half[2]["quantity"] = 1.5;
    EXPECT_TRUE(put(half, 422)["errors"].contains("items.2.quantity"));
    EXPECT_EQ(stored()["items"].size(), 3u);

    const Json billed = bill(order);
    settle(billed, 662);
    admin_.send("POST", u"/pos/tables/" + tableId("T6") + u"/status", Json { { "status", "free" } });
    Json more = listed(withChai["items"]);
    more.push_back(line("Chai", 30, 1));
    EXPECT_EQ(put(more, 422).value("message", ""),
        "The table of " + json::readText(order, "order_number").toStdString()
            + " has been freed: its items no longer change.");
    const Json paid = admin_.send("GET", u"/pos/bills/" + json::readText(billed, "id"))["data"];
    EXPECT_EQ(paid.value("status", ""), "final");
    EXPECT_EQ(paid.value("balance_due", -1.0), 0);
    EXPECT_EQ(stored()["kitchen_tickets"].size(), 2u);
}

} // namespace

// Once a paid table has been freed, its bill's payments are not reduced nor
// removed: its order would stay unpaid on a free table. A change that takes
// nothing off, another payment type, is still made.
TEST_F(PosBillRoutesTest, APaymentIsNotTakenOffABillOnceItsTableHasBeenFreed)
{
    const struct {
        const char* name;
        QByteArray method;
        Json body;
        int status;
        const char* type; // of the payment afterwards
    } cases[] = {
        { "removed", "DELETE", nullptr, 422, "cash" },
        { "reduced", "PATCH", Json { { "payment_type", "cash" }, { "amount", 10 } }, 422, "cash" },
        { "paid by UPI instead", "PATCH", Json { { "payment_type", "upi" }, { "amount", 22 } }, 200, "upi" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json order = admin_.send("POST", u"/pos/orders"_qs,
            Json { { "order_type", "eat_in" }, { "dining_table_id", tableId("T8").toStdString() },
                { "items", Json::array({ line("Tea", 21, 1) }) } })["data"];
        const Json paid = settle(bill(order), 22)["data"];
        admin_.send("POST", u"/pos/tables/" + tableId("T8") + u"/status", Json { { "status", "free" } });
        ASSERT_EQ(tableDetails("T8")["table"].value("status", ""), "free");

        const Json answer = owner_.send(
            c.method, u"/pos/bill-payments/" + json::readText(paid["payments"][0], "id"), c.body, c.status);
        if (c.status != 200) {
            EXPECT_EQ(answer.value("message", ""),
                "The table of " + json::readText(paid, "bill_number").toStdString()
                    + " has been freed: its payments can no longer be reduced or removed.");
        }
        const Json after = admin_.send("GET", u"/pos/bills/" + json::readText(paid, "id"))["data"];
        EXPECT_EQ(after.value("paid_total", -1.0), 22);
        EXPECT_EQ(after.value("balance_due", -1.0), 0);
        ASSERT_EQ(after["payments"].size(), 1u);
        EXPECT_EQ(after["payments"][0].value("payment_type", ""), c.type);
        const Json listed = admin_.send("GET", u"/pos/orders/" + json::readText(order, "id"))["data"];
        EXPECT_EQ(listed.value("paid_amount", -1.0), 22);
    }
}

// Lowering the quantity of a line already sent to the kitchen voids that part
// on its ticket, beside what stays to prepare; removing the line voids the
// rest. The kitchen keeps seeing what it is not to prepare.
TEST_F(PosBillRoutesTest, ALoweredOrRemovedSentLineIsVoidedOnItsKitchenTicket)
{
    const Json order = billedDineIn("T1");
    ASSERT_EQ(kitchenTickets(order), std::vector<std::string> { "Paneer Tikka 1, Chai 4" });

    Json lines = order["items"];
    lines[1]["quantity"] = 1;
    patch(order, Json { { "items", lines } });
    EXPECT_EQ(kitchenTickets(order), std::vector<std::string> { "Paneer Tikka 1, Chai 1, Chai 3 voided" });

    patch(order, Json { { "items", Json::array({ lines[0] }) } });
    EXPECT_EQ(
        kitchenTickets(order), std::vector<std::string> { "Paneer Tikka 1, Chai 1 voided, Chai 3 voided" });
}

// Chai sent once, raised to three (the two added on a second ticket, which is
// served), then lowered to two: the void lands on the first ticket, the one
// the kitchen is still to prepare, not on the served one nobody looks at.
TEST_F(PosBillRoutesTest, AVoidLandsOnATicketNotYetServed)
{
    const Json order = admin_.send("POST", u"/pos/orders"_qs,
        Json { { "order_type", "takeaway" }, { "items", Json::array({ line("Chai", 15, 1) }) } })["data"];
    Json chai = order["items"][0];
    chai["quantity"] = 3;
    patch(order, Json { { "items", Json::array({ chai }) } });
    ASSERT_EQ(kitchenTickets(order), (std::vector<std::string> { "Chai 1", "Chai 2" }));
    Json& tickets = pos().orders.back()["kitchen_tickets"];
    tickets[1]["status"] = "served";
    chai["quantity"] = 2;
    patch(order, Json { { "items", Json::array({ chai }) } });
    EXPECT_EQ(kitchenTickets(order), (std::vector<std::string> { "Chai 1 voided", "Chai 2" }));
    // The board no longer lists the first ticket as work; lowered once more, the served one takes the rest.
    chai["quantity"] = 1;
    patch(order, Json { { "items", Json::array({ chai }) } });
    EXPECT_EQ(kitchenTickets(order), (std::vector<std::string> { "Chai 1 voided", "Chai 1, Chai 1 voided" }));
}

// An update that names one sent line twice takes the second as a new line:
// the order and its kitchen tickets keep agreeing on what is to prepare, and
// lowering it again voids what each took.
TEST_F(PosBillRoutesTest, ALineNamedTwiceInOneUpdateIsANewLineTheSecondTime)
{
    const Json order = admin_.send("POST", u"/pos/orders"_qs,
        Json {
            { "order_type", "takeaway" }, { "items", Json::array({ line("Masala Chai", 30, 1) }) } })["data"];
    Json raised = order["items"][0];
    raised["quantity"] = 3;
    patch(order, Json { { "items", Json::array({ raised, raised }) } });
    const Json stored = admin_.send("GET", u"/pos/orders/" + json::readText(order, "id"))["data"];
    ASSERT_EQ(stored["items"].size(), 2u);
    EXPECT_EQ(stored["items"][0]["id"], order["items"][0]["id"]);
    EXPECT_NE(stored["items"][1]["id"], order["items"][0]["id"]);
    EXPECT_EQ(kitchenTickets(order),
        (std::vector<std::string> { "Masala Chai 1", "Masala Chai 2, Masala Chai 3" }));

    Json lowered = stored["items"][0];
    lowered["quantity"] = 1;
    patch(order, Json { { "items", Json::array({ lowered }) } });
    EXPECT_EQ(kitchenTickets(order),
        (std::vector<std::string> { "Masala Chai 1", "Masala Chai 2 voided, Masala Chai 3 voided" }));
}

// Update KOT raising a line already sent to the kitchen sends the part added
// once, on a ticket of its own, and leaves what was sent as it was; the same
// lines again, or the same update resent under its key, send nothing more. A
// raise lowered again voids the part added.
TEST_F(PosBillRoutesTest, ARaisedSentLineSendsThePartAddedToTheKitchenOnce)
{
    ASSERT_NE(service_.start(), 0);
    test::HttpsTestClient client { service_.caCertificate() };
    // Update KOT of `order` with its Masala Chai at `quantity`, under `key` unless it is empty.
    const auto updateKot = [&](const Json& order, int quantity, const QByteArray& key) {
        Json lines = order["items"];
        lines[0]["quantity"] = quantity;
        QList<QPair<QByteArray, QByteArray>> headers = admin_.signedInHeaders();
        if (!key.isEmpty()) {
            headers.append({ "Idempotency-Key", key });
        }
        const test::HttpsAnswer answer = client.send("PATCH",
            service_.baseUrl().resolved(QUrl(u"/api/v1/pos/orders/" + json::readText(order, "id"))),
            QByteArray::fromStdString(Json { { "items", lines } }.dump()), headers);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    };
    struct Update {
        int quantity;
        QByteArray key;
    };
    const struct {
        const char* name;
        const char* table; // of the dine-in order
        std::vector<Update> updates;
        std::vector<std::string> tickets;
    } cases[] = {
        { "raised 1 to 3", "T1", { { 3, {} } }, { "Masala Chai 1", "Masala Chai 2" } },
        { "the same lines again", "T3", { { 3, {} }, { 3, {} } }, { "Masala Chai 1", "Masala Chai 2" } },
        { "resent under the same key", "T6", { { 3, "raise-chai" }, { 3, "raise-chai" } },
            { "Masala Chai 1", "Masala Chai 2" } },
        { "raised then lowered", "T7", { { 3, {} }, { 1, {} } },
            { "Masala Chai 1", "Masala Chai 2 voided" } },
    };
    for (const auto& c : cases) {
        for (const char* type : { "eat_in", "takeaway" }) {
            SCOPED_TRACE(std::string(c.name) + ", " + type);
            Json body { { "order_type", type }, { "items", Json::array({ line("Masala Chai", 30, 1) }) } };
            if (type == std::string_view("eat_in")) {
                body["dining_table_id"] = tableId(c.table).toStdString();
            }
            const Json order = admin_.send("POST", u"/pos/orders"_qs, body)["data"];
            ASSERT_EQ(kitchenTickets(order), std::vector<std::string> { "Masala Chai 1" });
            for (const Update& update : c.updates) {
                updateKot(order, update.quantity, update.key.isEmpty() ? QByteArray() : update.key + type);
            }
            EXPECT_EQ(kitchenTickets(order), c.tickets);
            const Json stored = admin_.send("GET", u"/pos/orders/" + json::readText(order, "id"))["data"];
            ASSERT_EQ(stored["items"].size(), 1u);
            EXPECT_EQ(stored["items"][0]["id"], order["items"][0]["id"]);
            EXPECT_EQ(stored["items"][0].value("quantity", 0), c.updates.back().quantity);
        }
    }
}
