#include "core/utils/clock.h"
#include "features/payments/application/payment_amount.h"
#include "features/pos/application/pos_cart_rules.h"
#include "features/pos/application/pos_controller.h"
#include "features/pos/application/pos_table_lock_controller.h"
#include "features/pos/data/pos_repository.h"
#include "pos_devices.h"
#include "run_task.h"
#include "scripted_pos_interactions.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

TEST(PosCartRulesTest, SeatNumbersAreTheDistinctPositiveNumbersInAscendingOrder)
{
    const struct {
        const char* typed;
        QList<qint64> seats;
    } cases[] = {
        { "3, 1,1 x0 12", { 1, 3, 12 } },
        { "2,1", { 1, 2 } },
        { "2,2,1", { 1, 2 } },
        { "0, 5", { 5 } },
        { "a", {} },
        { "", {} },
        { "007", { 7 } },
        { "99999999999999999999 4", { 4 } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseSeatNumbers(QString::fromUtf8(c.typed)), c.seats) << c.typed;
    }
    EXPECT_EQ(
        splitSeatNumberParts(QStringLiteral("3, 1,1 x0 12")), QStringList({ "3", "1", "1", "0", "12" }));
}

TEST(PosCartRulesTest, NewLineIdsFollowTheHighestLineNumber)
{
    const auto lines = [](QStringList ids) {
        QList<PosCartItem> cart;
        for (const QString& id : ids) {
            cart.append(PosCartItem { .localId = id });
        }
        return cart;
    };
    EXPECT_EQ(nextLineIdAfter({}), 1);
    EXPECT_EQ(nextLineIdAfter(lines({ "line_7", "x" })), 8);
    EXPECT_EQ(nextLineIdAfter(lines({ "line_2", "line_10", "line_3" })), 11);
    EXPECT_EQ(nextLineIdAfter(lines({ "line_", "line_1a", " line_4", "line_99999999999999999999" })), 1);
}

TEST(PosCartRulesTest, WhatsAppNumbersAndTheInvoiceLink)
{
    const struct {
        const char* phone;
        std::optional<QString> number;
    } cases[] = {
        { "98470 12345", QStringLiteral("919847012345") },
        { "(984) 701-2345", QStringLiteral("919847012345") },
        { "+91 98470 12345", QStringLiteral("919847012345") },
        { "12345", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalizeWhatsappPhone(QString::fromUtf8(c.phone)), c.number) << c.phone;
    }
    EXPECT_EQ(normalizeWhatsappPhone(std::nullopt), std::nullopt);

    EXPECT_EQ(posInvoiceWhatsAppLink(QStringLiteral("919847012345"), QStringLiteral("B-7"),
                  QStringLiteral("Café & Co"), QStringLiteral("https://x.test/b?id=1"))
                  .toString(QUrl::FullyEncoded),
        QStringLiteral("https://wa.me/919847012345?text=Invoice%20B-7%20from%20Caf%C3%A9%20%26%20Co%3A%20"
                       "https%3A%2F%2Fx.test%2Fb%3Fid%3D1"));
}

// The POS of the restaurant's manager (the second device) against the sandbox,
// with the sheets and dialogs scripted.
class PosControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bootstrap = test::runTask(container().future(posBootstrapProvider));
        area = bootstrap.areas.at(0);
        table = area.tables.at(2); // T3: free, four seats
        otherTable = area.tables.at(0); // T1
        pos = std::make_unique<PosController>(container(), ui, PosController::Services {});
    }
    void TearDown() override { pos.reset(); }

    ProviderContainer& container() { return devices.second(); }
    sandbox::SandboxService& sandbox() { return devices.f.session.sandbox.service(); }
    PosTableLockState locks() { return container().read(posTableLockControllerProvider); }

    void pickTable(const DiningTable& picked)
    {
        ui.tables.push_back(PosTableChoice { .table = picked });
        test::runTask(pos->openTablePicker(bootstrap.areas, area.id));
    }

    void startEatIn()
    {
        pos->setOrderType(PosOrderType::eatIn);
        pickTable(table);
        ASSERT_EQ(pos->state().table, table);
    }

    void addLine(const char* name, const char* price, const char* quantity, const char* seats = "")
    {
        pos->setEntry(PosEntryForm { .itemName = QString::fromUtf8(name),
            .price = QString::fromUtf8(price),
            .quantity = QString::fromUtf8(quantity),
            .seats = QString::fromUtf8(seats) });
        pos->addItem();
    }

    // The bodies of the requests that reached `path` (below "/api/v1") with `method`.
    QList<Json> bodies(const QByteArray& method, const QString& path)
    {
        QList<Json> found;
        for (const sandbox::SandboxRequest& request : sandbox().requestLog().entries()) {
            if (request.method == method && request.path == u"/api/v1" + path) {
                found.append(request.json().value_or(Json()));
            }
        }
        return found;
    }

    // The requests that lock, unlock, send or bill, in order.
    QStringList orderRequests()
    {
        QStringList kept;
        for (const QString& request : devices.f.requests()) {
            if (request.startsWith(u"POST ") || request.startsWith(u"PATCH ")) {
                kept.append(request);
            }
        }
        return kept;
    }

    test::PosDevices devices;
    test::ScriptedPosInteractions ui;
    PosBootstrap bootstrap;
    DiningArea area;
    DiningTable table;
    DiningTable otherTable;
    std::unique_ptr<PosController> pos;
};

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

TEST_F(PosControllerTest, AnEditedDeliveryOrderIsUpdatedAsAOneTimeLocationAndOpensItsBill)
{
    const PosOrder stored = test::runTask(
        container()
            .read(posRepositoryProvider)
            ->createOrder(PosOrderRequest { .orderType = PosOrderType::delivery,
                .items
                = { PosCartItem { .name = QStringLiteral("Biryani"), .unitPrice = 180, .quantity = 1 } },
                .customerId = QStringLiteral("cust-1"),
                .customerName = QStringLiteral("Anu"),
                .customerPhone = QStringLiteral("9847011111"),
                .customerLocationId = QStringLiteral("loc-1"),
                .deliveryAddress = QStringLiteral("12 MG Road"),
                .googleMapsLink = QStringLiteral("https://maps.test/1"),
                .latitude = 9.9,
                .longitude = 76.2,
                .orderSource = QStringLiteral("whatsapp"),
                .notes = QStringLiteral("Ring twice") }));

    test::runTask(pos->setRoute({ stored.id, QStringLiteral("bill-9") }));
    test::runTask(pos->setRoute({ stored.id, QStringLiteral("bill-9") }));
    EXPECT_EQ(devices.f.requestCount(u"GET /pos/orders/" + stored.id), 1);

    const PosState& loaded = pos->state();
    EXPECT_EQ(loaded.orderType, PosOrderType::delivery);
    EXPECT_TRUE(loaded.usesOneTimeLocation);
    EXPECT_EQ(loaded.savedLocation.value().id, u"loc-1");
    EXPECT_EQ(loaded.orderSource, OrderSource::whatsapp);
    EXPECT_EQ(loaded.notes, u"Ring twice");
    ASSERT_EQ(loaded.cart.size(), 1);
    EXPECT_EQ(loaded.cart[0].localId, u"line_1");
    EXPECT_EQ(loaded.nextLineId, 2);

    pos->incrementItem(QStringLiteral("line_1"));
    test::runTask(pos->saveOrder());

    const QList<Json> patches = bodies("PATCH", u"/pos/orders/" + stored.id);
    ASSERT_EQ(patches.size(), 1);
    const Json& body = patches[0];
    EXPECT_FALSE(body.contains("customer_location_id"));
    EXPECT_FALSE(body.contains("lock_session_id"));
    EXPECT_EQ(body.value("delivery_address", ""), "12 MG Road");
    EXPECT_EQ(body.value("google_maps_link", ""), "https://maps.test/1");
    EXPECT_EQ(body.value("order_source", ""), "whatsapp");
    EXPECT_EQ(body["items"][0].value("quantity", 0), 2);
    EXPECT_EQ(body["items"][0].value("id", ""), stored.items.at(0).id.value().toStdString());
    EXPECT_EQ(devices.f.requestCount(QStringLiteral("POST /pos/orders")), 1); // the set-up's own
    EXPECT_EQ(devices.f.requestCount(u"POST /pos/orders/" + stored.id + u"/bill"), 0);
    EXPECT_EQ(ui.navigations, std::vector<PosNavigation>({ { QStringLiteral("bill-9") } }));
    EXPECT_FALSE(pos->state().busy);
}

TEST_F(PosControllerTest, ATableHeldElsewhereIsRefusedWithItsOwnerAndThePreviousTableStaysSelected)
{
    pos->setOrderType(PosOrderType::eatIn);
    pickTable(otherTable);
    ASSERT_EQ(locks().ownedTableId, otherTable.id);

    devices.pos().locks.insert(table.id,
        Json { { "id", "lock-ravi" }, { "dining_table_id", table.id.toStdString() },
            { "locked_by_name", "Ravi" }, { "locked_by_employee_code", "017" }, { "session_id", "pos-1-abc" },
            { "last_heartbeat_at",
                Clock::current().now().toUTC().toString(Qt::ISODateWithMs).toStdString() } });
    pickTable(table);

    EXPECT_EQ(ui.notices, QStringList({ QStringLiteral("This table is being taken by Ravi (EMP-017).") }));
    EXPECT_EQ(pos->state().table, otherTable);
    EXPECT_EQ(pos->state().area, area);
    EXPECT_EQ(devices.f.requestCount(u"POST /pos/tables/" + otherTable.id + u"/unlock"), 0);
    EXPECT_EQ(devices.f.requestCount(QStringLiteral("POST /pos/orders")), 0);
}

TEST_F(PosControllerTest, OnceTheServiceHasTheOrderSendingAgainUpdatesItUntilANewBill)
{
    // The first billing of the order fails.
    bool failBilling = true;
    QObject::connect(pos.get(), &PosController::stateChanged, [this, &failBilling] {
        if (failBilling && pos->state().createdOrderId) {
            failBilling = false;
            sandbox().setOverride(u"/api/v1/pos/orders/" + *pos->state().createdOrderId + u"/bill",
                sandbox::ResponseOverride::answer(sandbox::failureReply(500, 500, QStringLiteral("Down."))));
        }
    });
    startEatIn();
    addLine("Tea", "15", "2");
    test::runTask(pos->saveOrder());
    EXPECT_FALSE(pos->state().readonlyBill);
    EXPECT_FALSE(pos->state().busy);
    EXPECT_TRUE(ui.notices.isEmpty());
    const QString orderId = pos->state().createdOrderId.value();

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

TEST_F(PosControllerTest, SettlingBooksTheCollectedAmountsOnTheBill)
{
    startEatIn();
    addLine("Tea", "15", "2");
    test::runTask(pos->saveOrder());
    const PosBill bill = pos->state().readonlyBill.value();
    const qint64 duePaise = qRound64(bill.balanceDue * 100);

    ui.collections.push_back(PaymentCollectionResult { .mode = PaymentCollectionMode::cash });
    ui.collections.push_back(PaymentCollectionResult { .mode = PaymentCollectionMode::upi,
        .storePaise = duePaise - 500,
        .personalPaise = 500,
        .comment = QStringLiteral("late") });
    test::runTask(pos->settleBill(bill)); // nothing collected: nothing sent
    test::runTask(pos->settleBill(bill));

    ASSERT_EQ(ui.collectionOrders.size(), 2u);
    EXPECT_DOUBLE_EQ(ui.collectionOrders[0].orderAmount, bill.balanceDue);
    const QList<Json> settles = bodies("POST", u"/pos/bills/" + bill.id + u"/settle");
    ASSERT_EQ(settles.size(), 1);
    const Json expected
        = Json::array({ Json { { "payment_type", "upi" }, { "amount", paiseToRupees(duePaise - 500) },
                            { "notes", "Store account - late" } },
            Json { { "payment_type", "upi" }, { "amount", 5.0 }, { "notes", "Personal account - late" } } });
    EXPECT_EQ(settles[0]["payments"].dump(), expected.dump());
    EXPECT_TRUE(pos->state().currentBill.value().isSettled());
    EXPECT_TRUE(pos->state().readonlyBill.value().isSettled());
    EXPECT_FALSE(pos->state().busy);
}

TEST_F(PosControllerTest, TheCartTakesValidLinesOnlyAndGuardsPreparedOnes)
{
    const struct {
        const char* name;
        const char* price;
        const char* quantity;
        bool taken;
    } cases[] = {
        { "Tea", "0", "1", false },
        { "Tea", "-5", "1", false },
        { "Tea", "abc", "1", false },
        { "Tea", "", "1", false },
        { "  ", "10", "1", false },
        { "Tea", "10", "0", false },
        { "Tea", "10", "", true },
        { "Tea", "10", "x", true },
    };
    for (const auto& c : cases) {
        const qsizetype before = pos->state().cart.size();
        ui.notices.clear();
        addLine(c.name, c.price, c.quantity);
        EXPECT_EQ(pos->state().cart.size(), before + (c.taken ? 1 : 0)) << c.name << c.price << c.quantity;
        EXPECT_EQ(ui.notices.size(), c.taken ? 0 : 1) << c.name << c.price << c.quantity;
    }
    const QList<PosCartItem>& cart = pos->state().cart;
    ASSERT_EQ(cart.size(), 2);
    EXPECT_EQ(cart[0].localId, u"line_1");
    EXPECT_EQ(cart[1].localId, u"line_2");
    EXPECT_EQ(cart[0].quantity, 1);
    EXPECT_EQ(pos->state().entry, PosEntryForm {});

    // A line the kitchen has prepared is not changed while the store does not allow it.
    const PosOrder stored = test::runTask(
        container()
            .read(posRepositoryProvider)
            ->createOrder(PosOrderRequest { .orderType = PosOrderType::takeaway,
                .items = { PosCartItem { .name = QStringLiteral("Dosa"), .unitPrice = 60, .quantity = 1 } },
                .customerName = QStringLiteral("Anu") }));
    devices.pos().orders.back()["items"][0]["status"] = "prepared";
    test::runTask(pos->setRoute({ stored.id, {} }));
    ASSERT_TRUE(pos->state().cart.value(0).isPrepared());
    test::runTask(container().future(storeConfigProvider));
    test::runTask(pos->decrementOrRemoveItem(QStringLiteral("line_1")));
    pos->updateItemDivision(QStringLiteral("line_1"), 3);
    EXPECT_EQ(pos->state().cart.size(), 1);
    EXPECT_EQ(pos->state().cart[0].divisionCount, 1);
    EXPECT_EQ(ui.notices.last(), u"Prepared item changes are disabled in settings.");
    EXPECT_TRUE(ui.confirmationsAsked.empty());

    // Once it does, each change is confirmed; a confirmed remarks toggle opens the division too.
    devices.pos().storeConfig["enable_prepared_item_deletion"] = true;
    container().invalidate(storeConfigProvider);
    test::runTask(container().future(storeConfigProvider));
    ui.confirmations = { false, true, true };
    test::runTask(pos->decrementOrRemoveItem(QStringLiteral("line_1")));
    EXPECT_EQ(pos->state().cart.size(), 1);
    test::runTask(pos->toggleItemNotes(QStringLiteral("line_1")));
    pos->updateItemDivision(QStringLiteral("line_1"), 3);
    EXPECT_EQ(pos->state().cart.value(0).divisionCount, 3);
    EXPECT_TRUE(pos->state().cart.value(0).showNotes);
    test::runTask(pos->decrementOrRemoveItem(QStringLiteral("line_1")));
    EXPECT_TRUE(pos->state().cart.isEmpty());
    QStringList asked;
    for (const PosConfirmation& confirmation : ui.confirmationsAsked) {
        asked.append(confirmation.message.arguments.value(QStringLiteral("item")) + u' '
            + confirmation.message.arguments.value(QStringLiteral("action")));
    }
    EXPECT_EQ(asked, QStringList({ "Dosa delete", "Dosa remarks", "Dosa delete" }));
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
