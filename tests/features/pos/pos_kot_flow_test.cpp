// Send KOT through the POS controller: one send per press, from the table
// held, and leaving with an unsent cart.
#include "pos_controller_fixture.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::PosControllerTest;

TEST_F(PosControllerTest, ANewEatInOrderIsLockedSentReleasedAndBilled)
{
    startEatIn();
    addLine("Tea", "15.00", "2", "2,1");
    test::runTask(pos->saveOrder());

    const QString orderId = pos->state().currentOrder.value().id;
    const QString tablePath = u"/pos/tables/" + table.id;
    EXPECT_EQ(orderRequests(),
        QStringList({ u"POST " + tablePath + u"/lock", u"POST " + tablePath + u"/lock",
            QStringLiteral("POST /pos/orders"), u"POST " + tablePath + u"/unlock",
            u"POST /pos/orders/" + orderId + u"/bill" }));

    const Json expected { { "order_type", "eat_in" },
        { "items",
            Json::array({ Json { { "name", "Tea" }, { "unit_price", 15.0 }, { "quantity", 2 },
                { "seat_number", 1 }, { "seat_numbers", { 1, 2 } } } }) },
        { "dining_area_id", area.id.toStdString() }, { "dining_table_id", table.id.toStdString() },
        { "seat_count", 4 }, { "lock_session_id", locks().sessionId.toStdString() } };
    const QList<Json> sent = bodies("POST", QStringLiteral("/pos/orders"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].dump(), expected.dump());
    EXPECT_TRUE(locks().sessionId.startsWith(u"pos-"));

    const PosState& state = pos->state();
    ASSERT_TRUE(state.readonlyBill);
    EXPECT_FALSE(state.readonlyBill->billNumber.isEmpty());
    EXPECT_EQ(ui.notices, QStringList({ u"Bill " + state.readonlyBill->billNumber + u" created" }));
    EXPECT_EQ(state.tableBills.value(0).id, state.readonlyBill->id);
    EXPECT_EQ(state.readonlyBillItems, state.cart);
    EXPECT_FALSE(state.busy);
    EXPECT_FALSE(locks().ownedTableId);
    EXPECT_EQ(state.table, table);

    // Under review the entry is read-only.
    addLine("Coffee", "20", "1");
    EXPECT_EQ(pos->state().cart.size(), 1);
}

TEST_F(PosControllerTest, OnceTheServiceHasTheOrderSendingAgainUpdatesItUntilANewBill)
{
    // The first billing of the order fails.
    bool failBilling = true;
    QObject::connect(pos.get(), &PosController::stateChanged, [this, &failBilling] {
        if (failBilling && pos->state().createdOrder) {
            failBilling = false;
            sandbox().setOverride(u"/api/v1/pos/orders/" + pos->state().createdOrder->id + u"/bill",
                sandbox::ResponseOverride::answer(sandbox::failureReply(500, 500, QStringLiteral("Down."))));
        }
    });
    startEatIn();
    addLine("Tea", "15", "2");
    test::runTask(pos->saveOrder());
    EXPECT_FALSE(pos->state().readonlyBill);
    EXPECT_FALSE(pos->state().busy);
    EXPECT_TRUE(ui.notices.isEmpty());
    const QString orderId = pos->state().createdOrder.value().id;

    sandbox().clearOverrides();
    test::runTask(pos->saveOrder());
    EXPECT_EQ(devices.f.requestCount(QStringLiteral("POST /pos/orders")), 1);
    EXPECT_EQ(devices.f.requestCount(u"PATCH /pos/orders/" + orderId), 1);
    ASSERT_TRUE(pos->state().readonlyBill);
    const PosBill first = *pos->state().readonlyBill;
    const QList<PosCartItem> billed = pos->state().readonlyBillItems;

    // A discard gives the lines back; the next send updates the same order again.
    test::runTask(pos->discardReadonlyBill());
    EXPECT_FALSE(pos->state().readonlyBill);
    EXPECT_EQ(pos->state().cart, billed);
    test::runTask(pos->saveOrder());
    EXPECT_EQ(devices.f.requestCount(QStringLiteral("POST /pos/orders")), 1);
    EXPECT_EQ(devices.f.requestCount(u"PATCH /pos/orders/" + orderId), 2);
    ASSERT_TRUE(pos->state().readonlyBill);
    EXPECT_NE(pos->state().readonlyBill->id, first.id);

    // "New bill" starts the next order.
    pos->newBillForSameTable();
    EXPECT_TRUE(pos->state().cart.isEmpty());
    EXPECT_EQ(pos->state().table, table);
    addLine("Coffee", "20", "1");
    test::runTask(pos->saveOrder());
    EXPECT_EQ(devices.f.requestCount(QStringLiteral("POST /pos/orders")), 2);
}

TEST_F(PosControllerTest, LinesSentAgainAfterADiscardedBillReachTheKitchenOnce)
{
    startEatIn();
    addLine("Tea", "15", "2");
    test::runTask(pos->saveOrder());
    test::runTask(pos->discardReadonlyBill());
    addLine("Coffee", "20", "1");
    test::runTask(pos->saveOrder());

    const Json* order = devices.pos().find(devices.pos().orders, pos->state().currentOrder.value().id);
    ASSERT_NE(order, nullptr);
    QStringList tickets;
    for (const Json& ticket : json::readList(*order, "kitchen_tickets")) {
        QStringList lines;
        for (const Json& line : json::readList(ticket, "items")) {
            lines.append(
                json::readText(line, "name") + u" x" + QString::number(json::readInt(line, "quantity")));
        }
        tickets.append(lines.join(u", "));
    }
    EXPECT_EQ(tickets, QStringList({ QStringLiteral("Tea x2"), QStringLiteral("Coffee x1") }));
    EXPECT_EQ(pos->state().readonlyBill.value().grandTotal, 53); // 50 and 5 % tax, rounded
}

TEST_F(PosControllerTest, SendingChecksTheSetupInOrderAndATakeawaySendsNoTable)
{
    addLine("Dosa", "60", "1");
    const Customer anu { .id = QStringLiteral("cust-1"),
        .name = QStringLiteral("Anu"),
        .mobileNumber = QStringLiteral("98470 11111"),
        .locations
        = { CustomerLocation { .id = QStringLiteral("loc-1"), .address = QStringLiteral("  ") } } };
    const auto send = [this] {
        ui.notices.clear();
        test::runTask(pos->saveOrder());
        return ui.notices.value(0);
    };
    EXPECT_EQ(send(), u"Select an order mode before sending KOT.");
    pos->setOrderType(PosOrderType::eatIn);
    EXPECT_EQ(send(), u"Select a table before sending KOT.");
    pos->selectCustomer(anu);
    pos->setOrderType(PosOrderType::delivery);
    EXPECT_EQ(pos->state().savedLocation.value().id, u"loc-1");
    EXPECT_EQ(send(), u"Add a delivery location before sending KOT.");
    pos->selectCustomer(std::nullopt);
    EXPECT_FALSE(pos->state().orderType);
    EXPECT_EQ(devices.f.requestCount(QStringLiteral("POST /pos/orders")), 0);

    pos->selectCustomer(anu);
    pos->setOrderType(PosOrderType::takeaway);
    pos->setOrderSource(OrderSource::walkIn);
    pos->setNotes(QStringLiteral("   "));
    const QString billed = send();
    EXPECT_EQ(billed, u"Bill " + pos->state().readonlyBill.value().billNumber + u" created");
    const Json body = bodies("POST", QStringLiteral("/pos/orders")).value(0);
    for (const char* key : { "dining_area_id", "dining_table_id", "seat_count", "lock_session_id",
             "customer_location_id", "delivery_address", "notes" }) {
        EXPECT_FALSE(body.contains(key)) << key;
    }
    EXPECT_EQ(body.value("order_type", ""), "takeaway");
    EXPECT_EQ(body.value("order_source", ""), "walk_in");
    EXPECT_EQ(body.value("customer_phone", ""), "98470 11111");

    // The invoice goes to the customer's number, from the store's configured name.
    const PosBill bill = pos->state().readonlyBill.value();
    devices.pos().storeConfig["store_name"] = "Spice Route";
    test::runTask(container().future(storeConfigProvider));
    test::runTask(pos->sendInvoiceOnWhatsApp(bill));
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_EQ(ui.opened[0].toString(QUrl::FullyEncoded),
        u"https://wa.me/919847011111?text=Invoice%20" + bill.billNumber + u"%20from%20Spice%20Route%3A%20"
            + QString::fromLatin1(QUrl::toPercentEncoding(bill.publicUrl.value())));
    PosBill withoutAddress = bill;
    withoutAddress.publicUrl.reset();
    test::runTask(pos->sendInvoiceOnWhatsApp(withoutAddress));
    EXPECT_EQ(ui.notices.last(), u"Customer phone or invoice URL is not available.");
    EXPECT_EQ(ui.opened.size(), 1u);
}

TEST_F(PosControllerTest, ASendWhoseScreenClosedMeanwhileStopsQuietly)
{
    startEatIn();
    addLine("Tea", "15", "2");
    sandbox().setOverride(QStringLiteral("/api/v1/pos/orders"),
        sandbox::ResponseOverride::delayed(std::chrono::milliseconds(200)), "POST");
    QCoro::Task<> sending = pos->saveOrder();
    devices.f.settle([this] { return devices.f.requestCount(QStringLiteral("POST /pos/orders")) == 1; });
    pos.reset();
    test::runTask(std::move(sending));

    devices.f.settle(
        [this] { return devices.f.requestCount(u"POST /pos/tables/" + table.id + u"/unlock") == 1; });
    for (const QString& request : devices.f.requests()) {
        EXPECT_FALSE(request.endsWith(u"/bill")) << request.toStdString();
    }
    EXPECT_TRUE(ui.notices.isEmpty());
}

TEST_F(PosControllerTest, TwoPressesDuringASlowLockRenewalSendOneOrderAndOpenOneShift)
{
    startEatIn();
    addLine("Tea", "15", "2");
    sandbox().setOverride(u"/api/v1/pos/tables/" + table.id + u"/lock",
        sandbox::ResponseOverride::delayed(std::chrono::milliseconds(200)), "POST");
    QCoro::Task<> first = pos->saveOrder();
    // Under way from the press: the button is disabled and says so before the renewal answers.
    EXPECT_TRUE(pos->state().busy);
    EXPECT_TRUE(pos->state().sending);
    QCoro::Task<> second = pos->saveOrder();
    test::runTask(std::move(first));
    test::runTask(std::move(second));
    EXPECT_EQ(devices.f.requestCount(QStringLiteral("POST /pos/orders")), 1);
    EXPECT_EQ(devices.pos().orders.size(), 1u);
    EXPECT_FALSE(pos->state().busy);
    EXPECT_FALSE(pos->state().sending);

    sandbox().setOverride(QStringLiteral("/api/v1/pos/shifts/open"),
        sandbox::ResponseOverride::delayed(std::chrono::milliseconds(200)), "POST");
    QCoro::Task<> opening = pos->openShift();
    QCoro::Task<> again = pos->openShift();
    test::runTask(std::move(opening));
    test::runTask(std::move(again));
    EXPECT_EQ(devices.f.requestCount(QStringLiteral("POST /pos/shifts/open")), 1);
    EXPECT_FALSE(pos->state().busy);
}

TEST_F(PosControllerTest, AnotherTableOrModeAfterAnUnbilledSendStartsANewOrder)
{
    // The billing of every order fails: the orders stay unbilled on the screen.
    QObject::connect(pos.get(), &PosController::stateChanged, [this] {
        if (const std::optional<PosCreatedOrder>& created = pos->state().createdOrder) {
            sandbox().setOverride(u"/api/v1/pos/orders/" + created->id + u"/bill",
                sandbox::ResponseOverride::answer(sandbox::failureReply(500, 500, QStringLiteral("Down."))));
        }
    });
    startEatIn();
    addLine("Tea", "15", "2");
    test::runTask(pos->saveOrder());
    const QString first = pos->state().createdOrder.value().id;
    ASSERT_FALSE(pos->state().readonlyBill);

    pickTable(otherTable);
    ASSERT_EQ(pos->state().table, otherTable);
    test::runTask(pos->saveOrder());
    EXPECT_EQ(devices.f.requestCount(QStringLiteral("POST /pos/orders")), 2);
    EXPECT_EQ(devices.f.requestCount(u"PATCH /pos/orders/" + first), 0);
    const QString second = pos->state().createdOrder.value().id;
    EXPECT_NE(second, first);
    EXPECT_EQ(pos->state().createdOrder->tableId, otherTable.id);

    pos->selectCustomer(Customer { .id = QStringLiteral("c-1"), .name = QStringLiteral("Anu") });
    pos->setOrderType(PosOrderType::takeaway);
    test::runTask(pos->saveOrder());
    EXPECT_EQ(devices.f.requestCount(QStringLiteral("POST /pos/orders")), 3);
    EXPECT_EQ(devices.f.requestCount(u"PATCH /pos/orders/" + second), 0);
    EXPECT_EQ(bodies("POST", QStringLiteral("/pos/orders")).value(2).value("order_type", ""), "takeaway");
}

TEST_F(PosControllerTest, WithoutTheServiceSendKotSaysTheKotWasNotSentAndNeverSendsItLater)
{
    startEatIn();
    addLine("Tea", "15", "2");
    const QList<PosCartItem> cart = pos->state().cart;
    devices.f.takeServiceDown();
    QCoro::Task<> sending = pos->saveOrder();
    EXPECT_TRUE(pos->state().busy);
    test::runTask(std::move(sending));

    EXPECT_EQ(ui.notices,
        QStringList(
            { QStringLiteral("The service cannot be reached. The KOT was not sent; the cart is kept.") }));
    const PosState& state = pos->state();
    EXPECT_FALSE(state.busy);
    EXPECT_EQ(state.cart, cart);
    EXPECT_EQ(state.table, table);

    devices.f.bringServiceBack();
    test::runTask(pos->refreshTableBills(table));
    EXPECT_EQ(devices.f.requestCount(QStringLiteral("POST /pos/orders")), 0);
    EXPECT_TRUE(devices.pos().orders.empty());
}

TEST_F(PosControllerTest, AnAreaChosenWhileSendKotWaitsDoesNotRedirectTheOrder)
{
    startEatIn();
    addLine("Tea", "15", "2");
    sandbox().setOverride(u"/api/v1/pos/tables/" + table.id + u"/lock",
        sandbox::ResponseOverride::delayed(std::chrono::milliseconds(200)), "POST");
    QCoro::Task<> sending = pos->saveOrder();
    pos->selectArea(bootstrap.areas.at(1));
    test::runTask(pos->selectTable(bootstrap.areas.at(1).tables.at(0), bootstrap.areas.at(1)));
    test::runTask(std::move(sending));

    const QList<Json> sent = bodies("POST", QStringLiteral("/pos/orders"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value("dining_table_id", ""), table.id.toStdString());
    EXPECT_EQ(sent[0].value("dining_area_id", ""), area.id.toStdString());
    EXPECT_EQ(devices.f.requestCount(u"POST /pos/tables/" + table.id + u"/unlock"), 1);
    EXPECT_FALSE(pos->state().busy);
    EXPECT_EQ(pos->state().area, area);
    EXPECT_EQ(pos->state().table, table);
}

TEST_F(PosControllerTest, LeavingWithAnUnsentCartSendsItSavesItAsADraftOrDropsItAsTheUserSays)
{
    EXPECT_TRUE(test::runTask(pos->mayLeave())) << "nothing to lose";
    EXPECT_EQ(ui.leaveQuestions, 0);
    startEatIn();
    addLine("Tea", "15", "2");

    // Escape stays on the POS with everything as it was.
    EXPECT_FALSE(test::runTask(pos->mayLeave()));
    EXPECT_EQ(pos->state().cart.size(), 1);

    ui.leaveChoices = { PosLeaveChoice::saveDraft };
    EXPECT_TRUE(test::runTask(pos->mayLeave()));
    EXPECT_EQ(bodies("POST", QStringLiteral("/pos/drafts")).size(), 1);
    EXPECT_TRUE(test::runTask(pos->mayLeave())) << "the draft holds the cart";
    EXPECT_EQ(ui.leaveQuestions, 2);

    addLine("Coffee", "20", "1");
    ui.leaveChoices = { PosLeaveChoice::discard };
    EXPECT_TRUE(test::runTask(pos->mayLeave()));
    EXPECT_EQ(ui.leaveQuestions, 3);

    ui.leaveChoices = { PosLeaveChoice::send };
    EXPECT_TRUE(test::runTask(pos->mayLeave()));
    EXPECT_EQ(devices.f.requestCount(QStringLiteral("POST /pos/orders")), 1);
    EXPECT_TRUE(pos->state().readonlyBill);
    EXPECT_TRUE(test::runTask(pos->mayLeave()));
    EXPECT_EQ(ui.leaveQuestions, 4);
}

TEST_F(PosControllerTest, AUserWithoutPosAccessChangesNothing)
{
    // The first device is the waiter's, whose role has no POS access.
    PosController waiter(devices.first(), ui, {});
    waiter.setOrderType(PosOrderType::eatIn);
    waiter.setEntry(PosEntryForm { .itemName = QStringLiteral("Tea"), .price = QStringLiteral("10") });
    waiter.addItem();
    test::runTask(waiter.saveOrder());
    EXPECT_FALSE(waiter.state().orderType);
    EXPECT_TRUE(waiter.state().cart.isEmpty());
    EXPECT_EQ(devices.f.requestCount(QStringLiteral("POST /pos/orders")), 0);
}

} // namespace
} // namespace dovrenta
