#include "core/utils/clock.h"
#include "features/auth/data/app_user.h"
#include "features/payments/application/payment_amount.h"
#include "features/pos/application/pos_cart_rules.h"
#include "features/pos/application/pos_controller.h"
#include "features/pos/application/pos_draft_rules.h"
#include "features/pos/application/pos_panel_rules.h"
#include "features/pos/application/pos_table_lock_controller.h"
#include "features/pos/data/pos_draft_repository.h"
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

    // Lines without a local id are numbered by their place in the cart.
    QStringList ids;
    const QList<PosCartItem> numbered = withLocalLineIds(lines({ "line_3", "  ", "line_7" }));
    for (const PosCartItem& line : numbered) {
        ids.append(line.localId);
    }
    EXPECT_EQ(ids, QStringList({ "line_3", "line_2", "line_7" }));
    EXPECT_EQ(nextLineIdAfter(numbered), 8);
}

TEST(PosDraftRulesTest, TheDefaultLabelNamesTheCustomerTableAndDeliveryLocationElseTheTime)
{
    const Customer anu { .id = QStringLiteral("c-1"), .name = QStringLiteral(" Anu ") };
    const DiningTable t3 { .id = QStringLiteral("t-3"), .name = QStringLiteral("T3") };
    const CustomerLocation home { .id = QStringLiteral("l-1"), .label = QStringLiteral("Home") };
    const struct {
        const char* what;
        std::optional<PosOrderType> type;
        std::optional<Customer> customer;
        std::optional<DiningTable> table;
        std::optional<CustomerLocation> location;
        QTime time;
        const char* label;
    } cases[] = {
        { "nothing chosen", PosOrderType::eatIn, {}, {}, {}, QTime(9, 5), "POS draft 09:05" },
        { "late evening", PosOrderType::eatIn, {}, {}, {}, QTime(23, 59, 59), "POS draft 23:59" },
        { "customer and table", PosOrderType::eatIn, anu, t3, {}, QTime(9, 5), "Anu - T3" },
        { "delivery location", PosOrderType::delivery, anu, {}, home, QTime(9, 5), "Anu - Home" },
        { "location outside delivery", PosOrderType::takeaway, anu, {}, home, QTime(9, 5), "Anu" },
        { "blank names", PosOrderType::delivery, Customer { .name = QStringLiteral("  ") },
            DiningTable { .name = QString() }, CustomerLocation { .label = QStringLiteral(" ") }, QTime(0, 0),
            "POS draft 00:00" },
    };
    for (const auto& c : cases) {
        const PosState state {
            .orderType = c.type, .table = c.table, .customer = c.customer, .savedLocation = c.location
        };
        EXPECT_EQ(draftDefaultLabel(state, c.time), QString::fromUtf8(c.label)) << c.what;
    }
}

TEST(PosDraftRulesTest, ASavedDraftKeepsItsIdAndCreatorAndGainsEachEditorOnce)
{
    const QDateTime first(QDate(2026, 3, 1), QTime(10, 0));
    const QDateTime later = first.addSecs(600);
    const AppUser fathima { .id = QStringLiteral("u-3"), .name = QStringLiteral("Fathima") };
    const AppUser divya { .id = QStringLiteral("u-4"), .name = QStringLiteral("Divya") };
    PosState state { .cart
        = { PosCartItem { .localId = QStringLiteral("line_1"), .name = QStringLiteral("Tea") } },
        .orderType = PosOrderType::delivery,
        .customer = Customer { .id = QStringLiteral("c-1"),
            .name = QStringLiteral("Anu"),
            .mobileNumber = QStringLiteral("98470 11111") },
        .savedLocation
        = CustomerLocation { .id = QStringLiteral("l-1"), .address = QStringLiteral("Saved road") },
        .usesOneTimeLocation = true,
        .oneTime = PosDeliveryPoint { .address = QStringLiteral("Typed road") } };

    const PosDraft saved = draftFromState(state, QStringLiteral("Anu"), fathima, first);
    EXPECT_EQ(saved.id.size(), 36);
    EXPECT_EQ(saved.customerLocationId, std::nullopt); // typed for this order only
    EXPECT_EQ(saved.deliveryAddress, u"Typed road");
    EXPECT_EQ(saved.customerPhone, u"98470 11111");
    EXPECT_EQ(saved.diningTableId, std::nullopt);
    EXPECT_EQ(saved.editorNames, QStringList({ "Fathima" }));

    state.activeDraft = saved;
    state.usesOneTimeLocation = false;
    state.orderType = PosOrderType::takeaway;
    const PosDraft again = draftFromState(state, QStringLiteral("Anu"), divya, later);
    EXPECT_EQ(again.id, saved.id);
    EXPECT_EQ(again.createdAt, first);
    EXPECT_EQ(again.updatedAt, later);
    EXPECT_EQ(again.createdByUserName, u"Fathima");
    EXPECT_EQ(again.lastEditedByUserName, u"Divya");
    EXPECT_EQ(again.lastEditedByUserId, u"u-4");
    EXPECT_EQ(again.customerLocationId, u"l-1");
    EXPECT_EQ(again.deliveryAddress, std::nullopt); // an address goes with delivery only
    state.activeDraft = again;
    EXPECT_EQ(draftFromState(state, QStringLiteral("Anu"), divya, later).editorNames,
        QStringList({ "Fathima", "Divya" }));
    EXPECT_EQ(
        draftFromState(state, QStringLiteral("Anu"), std::nullopt, later).lastEditedByUserName, std::nullopt);
}

TEST(PosDraftRulesTest, ADraftGivesBackItsCustomerAndLocation)
{
    const PosDraft typed { .id = QStringLiteral("d-1"),
        .customerId = QStringLiteral("c-1"),
        .customerName = QStringLiteral("Anu"),
        .deliveryAddress = QStringLiteral("Typed road") };
    const std::optional<Customer> customer = draftCustomer(typed);
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->mobileNumber, QString());
    ASSERT_EQ(customer->locations.size(), 1);
    EXPECT_EQ(customer->locations[0],
        (CustomerLocation { .id = QStringLiteral("draft_location_d-1"),
            .customerId = QStringLiteral("c-1"),
            .label = QStringLiteral("Draft location"),
            .address = QStringLiteral("Typed road"),
            .isDefault = true }));

    PosDraft saved = typed;
    saved.customerLocationId = QStringLiteral("l-9");
    saved.deliveryAddress.reset();
    EXPECT_EQ(draftLocation(saved).value().id, u"l-9");
    EXPECT_EQ(draftLocation(saved).value().address, QString());
    saved.customerLocationId.reset();
    EXPECT_EQ(draftLocation(saved), std::nullopt);
    EXPECT_TRUE(draftCustomer(saved).value().locations.isEmpty());
    saved.customerName.reset();
    EXPECT_EQ(draftCustomer(saved), std::nullopt);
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
    // `firstMobileNumber`: who is signed in on the first device.
    explicit PosControllerTest(const QString& firstMobileNumber = QStringLiteral("9847000005"))
        : devices(firstMobileNumber)
    { }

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
    // The writes of the point of sale, without the live channel's sign-ins that a change may bring.
    QStringList orderRequests()
    {
        QStringList kept;
        for (const QString& request : devices.f.requests()) {
            if ((request.startsWith(u"POST ") || request.startsWith(u"PATCH "))
                && !request.startsWith(u"POST /broadcasting/")) {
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
    EXPECT_EQ(devices.f.requestCount(QStringLiteral("POST /pos/orders")), 0);
    // The table held until then is given back to the service, not merely forgotten.
    EXPECT_FALSE(locks().ownedTableId);
    EXPECT_EQ(devices.f.requestCount(u"POST /pos/tables/" + otherTable.id + u"/unlock"), 1);
    EXPECT_FALSE(devices.pos().locks.contains(otherTable.id));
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

TEST_F(PosControllerTest, QuantitiesStopAtWhatALineMayHoldWithAMessage)
{
    const struct {
        const char* quantity;
        bool taken;
    } cases[] = {
        { "1000", true },
        { "1001", false },
        { "8901234567890", false }, // a barcode typed into the field
        { "89012345678901234567890", false }, // too long for a number
        { " +2000 ", false },
    };
    for (const auto& c : cases) {
        const qsizetype before = pos->state().cart.size();
        ui.notices.clear();
        addLine("Tea", "10", c.quantity);
        EXPECT_EQ(pos->state().cart.size(), before + (c.taken ? 1 : 0)) << c.quantity;
        EXPECT_EQ(ui.notices, c.taken ? QStringList() : QStringList { u"Quantity can be at most 1000."_qs })
            << c.quantity;
    }
    ASSERT_EQ(pos->state().cart.size(), 1);
    EXPECT_EQ(pos->state().entry.quantity, u" +2000 ") << "the entry stays to be corrected";

    // The stepper stops there too.
    ui.notices.clear();
    pos->incrementItem(QStringLiteral("line_1"));
    EXPECT_EQ(pos->state().cart[0].quantity, 1000);
    EXPECT_EQ(ui.notices, QStringList { u"Quantity can be at most 1000."_qs });
    EXPECT_EQ(cartSubtotalPaise(pos->state().cart), 1000000);
}

TEST_F(PosControllerTest, ThePortionPickerChangesThePortionOfTheItemStillInTheEntry)
{
    CatalogItem dosa;
    dosa.id = QStringLiteral("item-dosa");
    dosa.name = QStringLiteral("Dosa");
    dosa.portions = { CatalogItemPortion {
                          .id = QStringLiteral("half"), .name = QStringLiteral("Half"), .price = 40 },
        CatalogItemPortion { .id = QStringLiteral("full"), .name = QStringLiteral("Full"), .price = 70 } };
    pos->setCatalogueSelection({ dosa, dosa.portions[0] });

    ui.portions = { QStringLiteral("full"), std::nullopt };
    EXPECT_TRUE(test::runTask(pos->openPortionPicker()));
    EXPECT_EQ(pos->state().entry.portionName, u"Full");
    EXPECT_EQ(pos->state().entry.price, u"70.00");
    EXPECT_FALSE(test::runTask(pos->openPortionPicker())) << "closed without a choice";
    EXPECT_EQ(pos->state().entry.portionId, u"full");

    // Without an item in the entry there is nothing to pick from.
    pos->setEntry(PosEntryForm {});
    ui.portions = { QStringLiteral("half") };
    EXPECT_FALSE(test::runTask(pos->openPortionPicker()));
    EXPECT_EQ(ui.portions.size(), 1u);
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

TEST_F(PosControllerTest, AnEditedEatInOrderTakesItsOwnTableAndIsUpdatedFromIt)
{
    const PosOrder stored = test::runTask(
        container()
            .read(posRepositoryProvider)
            ->createOrder(PosOrderRequest { .orderType = PosOrderType::eatIn,
                .items = { PosCartItem { .name = QStringLiteral("Tea"), .unitPrice = 15, .quantity = 1 } },
                .diningTableId = table.id }));
    test::runTask(pos->setRoute({ stored.id, QString() }));

    const PosState& state = pos->state();
    ASSERT_TRUE(state.editingOrder);
    EXPECT_EQ(state.area.value().id, area.id);
    EXPECT_EQ(state.table.value().id, table.id);
    EXPECT_EQ(locks().ownedTableId, table.id);
    EXPECT_FALSE(state.busy);

    // The picker lets the order's own table, busy with that order, be chosen again.
    ui.tables.push_back(PosTableChoice {});
    test::runTask(pos->openTablePicker(bootstrap.areas, area.id));
    ASSERT_EQ(ui.tablePicks.size(), 1u);
    EXPECT_EQ(ui.tablePicks.back().editedOrderTableId, table.id);

    // Table 3 wants two more.
    addLine("Coffee", "20", "2");
    test::runTask(pos->saveOrder());
    EXPECT_EQ(devices.f.requestCount(QStringLiteral("POST /pos/orders")), 1);
    EXPECT_EQ(devices.f.requestCount(u"PATCH /pos/orders/" + stored.id), 1);
    EXPECT_EQ(ui.navigations.size(), 1u);
    EXPECT_TRUE(ui.notices.isEmpty()) << ui.notices.join(u'|').toStdString();
    const Json* updated = devices.pos().find(devices.pos().orders, stored.id);
    ASSERT_NE(updated, nullptr);
    EXPECT_EQ(json::readList(*updated, "items").size(), 2u);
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

// The customers' locations the POS asked to refresh.
class RecordedCustomerLocations final : public PosCustomerLocations {
public:
    QCoro::Task<> refreshLocations(QString customerId) override
    {
        refreshed.append(customerId);
        co_return;
    }
    QCoro::Task<std::optional<CustomerLocation>> saveLocation(CustomerLocation) override
    {
        co_return std::nullopt;
    }

    QStringList refreshed;
};

TEST_F(PosControllerTest, ADraftIsSavedUnderTheLabelAskedForOrItsCustomerAndTable)
{
    const auto draftPosts = [this] { return bodies("POST", QStringLiteral("/pos/drafts")); };
    addLine("Tea", "15", "2");
    EXPECT_FALSE(pos->hasDraftableContent()); // no mode yet
    test::runTask(pos->saveDraft());
    pos->setOrderType(PosOrderType::eatIn);
    ASSERT_TRUE(pos->hasDraftableContent());

    // Without a customer or a table the label is asked for; no label, no draft.
    ui.labels = { std::nullopt, QStringLiteral("   "), QStringLiteral("  Corner booth ") };
    test::runTask(pos->saveDraft());
    test::runTask(pos->saveDraft());
    EXPECT_TRUE(draftPosts().isEmpty());
    EXPECT_FALSE(pos->state().activeDraft);
    test::runTask(pos->saveDraft());
    const QString offered
        = u"POS draft " + Clock::current().now().toLocalTime().toString(QStringLiteral("HH:mm"));
    EXPECT_EQ(ui.labelsOffered, QStringList({ offered, offered, offered }));
    ASSERT_EQ(draftPosts().size(), 1);
    EXPECT_EQ(draftPosts()[0].value("label", ""), "Corner booth");
    EXPECT_EQ(ui.notices, QStringList({ "Draft saved: Corner booth" }));
    const QString id = pos->state().activeDraft.value().id;

    // With a customer and a table it is saved at once, over the same draft,
    // carrying this device's lock session.
    pickTable(table);
    pos->selectCustomer(Customer { .id = QStringLiteral("c-1"), .name = QStringLiteral("Anu") });
    test::runTask(pos->saveDraft());
    EXPECT_EQ(ui.labelsOffered.size(), 3);
    ASSERT_EQ(draftPosts().size(), 2);
    const Json body = draftPosts()[1];
    EXPECT_EQ(body.value("id", ""), id.toStdString());
    EXPECT_EQ(body.value("label", ""), "Anu - " + table.name.toStdString());
    EXPECT_EQ(body.value("lock_session_id", ""), locks().sessionId.toStdString());
    EXPECT_EQ(body.value("dining_table_id", ""), table.id.toStdString());
    EXPECT_EQ(devices.pos().drafts.size(), 1u);
    EXPECT_EQ(ui.notices.last(), u"Draft saved: Anu - " + table.name);
    EXPECT_EQ(pos->state().activeDraft.value().label, u"Anu - " + table.name);

    // A takeaway draft goes without a lock session.
    pos->setOrderType(PosOrderType::takeaway);
    test::runTask(pos->saveDraft());
    EXPECT_FALSE(draftPosts().value(2).contains("lock_session_id"));
}

TEST_F(PosControllerTest, RestoringAnEatInDraftWhoseTableIsHeldElsewhereNamesTheOwnerAndChangesNothing)
{
    pos->setOrderType(PosOrderType::eatIn);
    pickTable(otherTable);
    addLine("Tea", "15", "1");
    devices.pos().locks.insert(table.id,
        Json { { "id", "lock-ravi" }, { "dining_table_id", table.id.toStdString() },
            { "locked_by_name", "Ravi" }, { "locked_by_employee_code", "017" }, { "session_id", "pos-1-abc" },
            { "last_heartbeat_at",
                Clock::current().now().toUTC().toString(Qt::ISODateWithMs).toStdString() } });
    const QList<PosCartItem> cart = pos->state().cart;

    ui.drafts.push_back(PosDraft { .id = QStringLiteral("d-1"),
        .label = QStringLiteral("T3 starters"),
        .orderType = PosOrderType::eatIn,
        .diningAreaId = area.id,
        .diningTableId = table.id,
        .items = { PosCartItem { .localId = QStringLiteral("line_1"), .name = QStringLiteral("Dosa") } } });
    test::runTask(pos->openDrafts());

    EXPECT_EQ(ui.notices, QStringList({ QStringLiteral("This table is being taken by Ravi (EMP-017).") }));
    EXPECT_EQ(pos->state().cart, cart);
    EXPECT_EQ(pos->state().table, otherTable);
    EXPECT_FALSE(pos->state().activeDraft);
    // The refused takeover gives the table held until then back to the service.
    EXPECT_EQ(devices.f.requestCount(u"POST /pos/tables/" + otherTable.id + u"/unlock"), 1);
}

TEST_F(PosControllerTest, ARestoredDraftNumbersItsLinesAndGivesBackTheTableHeldBefore)
{
    auto customerLocations = std::make_shared<RecordedCustomerLocations>();
    pos = std::make_unique<PosController>(
        container(), ui, PosController::Services { .customerLocations = customerLocations });
    pos->setOrderType(PosOrderType::eatIn);
    pickTable(otherTable);
    addLine("Tea", "15", "1");

    const auto line = [](const char* id, const char* name) {
        return PosCartItem {
            .localId = QString::fromUtf8(id), .name = QString::fromUtf8(name), .quantity = 1
        };
    };
    const PosDraft draft { .id = QStringLiteral("d-7"),
        .label = QStringLiteral("Anu's parcel"),
        .orderType = PosOrderType::delivery,
        .customerId = QStringLiteral("c-1"),
        .customerName = QStringLiteral("Anu"),
        .deliveryAddress = QStringLiteral("12 MG Road"),
        .items = { line("line_3", "Dosa"), line(" ", "Vada"), line("line_7", "Tea") },
        .createdAt = Clock::current().now().toLocalTime(),
        .updatedAt = Clock::current().now().toLocalTime() };
    test::runTask(pos->restoreDraft(draft));

    const PosState& s = pos->state();
    QStringList ids;
    for (const PosCartItem& restored : s.cart) {
        ids.append(restored.localId);
    }
    EXPECT_EQ(ids, QStringList({ "line_3", "line_2", "line_7" }));
    EXPECT_EQ(s.nextLineId, 8);
    EXPECT_EQ(s.orderType, PosOrderType::delivery);
    EXPECT_EQ(s.customer.value().name, u"Anu");
    EXPECT_TRUE(s.usesOneTimeLocation);
    EXPECT_EQ(s.oneTime, PosDeliveryPoint { .address = QStringLiteral("12 MG Road") });
    EXPECT_EQ(s.savedLocation.value().id, u"draft_location_d-7");
    EXPECT_FALSE(s.table);
    EXPECT_FALSE(s.area);
    EXPECT_EQ(s.activeDraft, draft);
    EXPECT_EQ(ui.notices, QStringList({ "Draft restored: Anu's parcel" }));
    EXPECT_EQ(customerLocations->refreshed, QStringList({ "c-1" }));
    devices.f.settle(
        [this] { return devices.f.requestCount(u"POST /pos/tables/" + otherTable.id + u"/unlock") == 1; });
    EXPECT_FALSE(locks().ownedTableId);

    // Saving it again proposes the customer and the draft's location.
    test::runTask(pos->saveDraft());
    EXPECT_EQ(
        bodies("POST", QStringLiteral("/pos/drafts")).value(0).value("label", ""), "Anu - Draft location");
}

TEST_F(PosControllerTest, ARestoreWhileABillIsUnderReviewChangesNothingAndAfterItStartsANewOrder)
{
    startEatIn();
    addLine("Tea", "15", "2");
    test::runTask(pos->saveOrder());
    ASSERT_TRUE(pos->state().readonlyBill);
    const QList<PosCartItem> cart = pos->state().cart;
    ui.notices.clear();

    ui.drafts.push_back(PosDraft { .id = QStringLiteral("d-1"),
        .label = QStringLiteral("Takeaway"),
        .orderType = PosOrderType::takeaway,
        .items = { PosCartItem { .name = QStringLiteral("Dosa") } } });
    test::runTask(pos->openDrafts());
    EXPECT_TRUE(ui.drafts.empty());
    EXPECT_EQ(pos->state().cart, cart);
    EXPECT_EQ(pos->state().orderType, PosOrderType::eatIn);
    EXPECT_TRUE(pos->state().readonlyBill);
    EXPECT_FALSE(pos->state().activeDraft);
    EXPECT_TRUE(ui.notices.isEmpty());
    EXPECT_FALSE(pos->hasDraftableContent());

    // Once the bill is discarded the draft comes back as an order of its own:
    // the order sent before is not overwritten with it.
    const QString sent = pos->state().currentOrder.value().id;
    test::runTask(pos->discardReadonlyBill());
    test::runTask(pos->restoreDraft(PosDraft { .id = QStringLiteral("d-1"),
        .label = QStringLiteral("Takeaway"),
        .orderType = PosOrderType::takeaway,
        .customerId = QStringLiteral("c-1"),
        .customerName = QStringLiteral("Anu"),
        .items = { PosCartItem { .name = QStringLiteral("Dosa"), .unitPrice = 60, .quantity = 1 } } }));
    test::runTask(pos->saveOrder());
    EXPECT_EQ(devices.f.requestCount(QStringLiteral("POST /pos/orders")), 2);
    EXPECT_EQ(devices.f.requestCount(u"PATCH /pos/orders/" + sent), 0);
    EXPECT_NE(pos->state().currentOrder.value().id, sent);
}

// The manager and the receptionist, each at the POS of a device of their own.
class PosTwoCashiersTest : public PosControllerTest {
protected:
    PosTwoCashiersTest()
        : PosControllerTest(QStringLiteral("9847000004"))
    { }
};

TEST_F(PosTwoCashiersTest, ADraftSavedOnOneDeviceIsRestoredAndSentOnAnother)
{
    startEatIn();
    pos->selectCustomer(Customer { .id = QStringLiteral("c-1"), .name = QStringLiteral("Anu") });
    addLine("Tea", "15", "2", "1");
    addLine("Dosa", "60", "1");
    test::runTask(pos->saveDraft());
    const PosDraft saved = pos->state().activeDraft.value();
    const QList<PosCartItem> cart = pos->state().cart;
    pos.reset(); // the manager leaves the POS and gives the table back

    // The receptionist's device pulls the restaurant's drafts into its own database.
    ProviderContainer& other = devices.first();
    test::runTask(other.read(posDraftRepositoryProvider)->refreshRemoteDrafts());
    std::optional<QList<PosDraft>> listed;
    const StreamSubscription watching
        = other.read(posDraftRepositoryProvider)
              ->watchDrafts()
              .listen([&listed](const QList<PosDraft>& drafts) { listed = drafts; });
    devices.f.settle([&listed] { return listed.has_value(); });
    ASSERT_EQ(listed->size(), 1);
    EXPECT_EQ(listed->front().editorNames, QStringList({ "Fathima Rahman" }));

    test::ScriptedPosInteractions desk;
    test::runTask(other.future(posBootstrapProvider));
    PosController receptionist(other, desk, {});
    desk.drafts.push_back(listed->front());
    test::runTask(receptionist.openDrafts());

    const PosState& s = receptionist.state();
    EXPECT_EQ(desk.notices, QStringList({ "Draft restored: " + saved.label }));
    EXPECT_EQ(s.cart, cart);
    EXPECT_EQ(s.nextLineId, 3);
    EXPECT_EQ(s.table.value().id, table.id);
    EXPECT_EQ(s.area.value().id, area.id);
    EXPECT_EQ(s.customer.value().name, u"Anu");
    EXPECT_EQ(s.activeDraft.value().id, saved.id);
    EXPECT_EQ(other.read(posTableLockControllerProvider).ownedTableId, table.id);

    // Sending it deletes the draft on the service, under the receptionist's lock.
    test::runTask(receptionist.saveOrder());
    EXPECT_FALSE(receptionist.state().activeDraft);
    const QList<Json> deletes = bodies("DELETE", u"/pos/drafts/" + saved.id);
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes[0].value("lock_session_id", ""),
        other.read(posTableLockControllerProvider).sessionId.toStdString());
    EXPECT_TRUE(devices.pos().drafts.empty());
}

} // namespace
} // namespace dovrenta
