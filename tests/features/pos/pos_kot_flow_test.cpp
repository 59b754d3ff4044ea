// Send KOT through the POS controller: one send per press, from the table
// held, and leaving with an unsent cart.
#include "core/api/http_client_provider.h"
#include "pos_controller_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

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
    // The service refuses the first billing of the order.
    bool failBilling = true;
    QObject::connect(pos.get(), &PosController::stateChanged, [this, &failBilling] {
        if (failBilling && pos->state().createdOrder) {
            failBilling = false;
            sandbox().setOverride(u"/api/v1/pos/orders/" + pos->state().createdOrder->id + u"/bill",
                sandbox::ResponseOverride::answer(
                    sandbox::failureReply(422, 422, QStringLiteral("Not billed now."))));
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
                sandbox::ResponseOverride::answer(
                    sandbox::failureReply(422, 422, QStringLiteral("Not billed now."))));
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

// Chapati x 2 (₹42) sent from each kind of order (a takeaway, a delivery, a
// new table's order, an Update KOT of a table's order), the service takes the
// send and its answer is lost; then Send KOT is pressed again, or Pay was
// pressed while the send was under way, or the till was killed in flight and
// opened again ("Check again"). Whatever comes, the service holds one order
// with one kitchen ticket of the chapati and one bill, paid, the till shows
// that order, and it never says "Could not connect" of a send that may have
// gone through.
TEST_F(PosControllerTest, AnOrderWhoseAnswerWasLostIsMadeOnceWhateverComesNext)
{
    enum class Kind { takeaway, delivery, eatIn, updateKot };
    enum class Then { sendAgain, payDuringTheSend, killedAndOpenedAgain };
    const struct {
        Kind kind;
        const char* name;
    } kinds[] = { { Kind::takeaway, "takeaway" }, { Kind::delivery, "delivery" }, { Kind::eatIn, "dine-in" },
        { Kind::updateKot, "Update KOT" } };
    const struct {
        Then then;
        const char* name;
    } thens[] = { { Then::sendAgain, "answer lost, then Send KOT again" },
        { Then::payDuringTheSend, "answer lost with Pay pressed during the send" },
        { Then::killedAndOpenedAgain, "killed in flight, then opened again" } };
    const Customer anu { .id = QStringLiteral("cust-1"),
        .name = QStringLiteral("Anu"),
        .mobileNumber = QStringLiteral("98470 11111"),
        .locations
        = { CustomerLocation { .id = QStringLiteral("loc-1"), .address = QStringLiteral("12 MG Road") } } };
    const auto garden = std::find_if(bootstrap.areas.cbegin(), bootstrap.areas.cend(),
        [](const DiningArea& candidate) { return candidate.name == u"Garden"; });
    ASSERT_NE(garden, bootstrap.areas.cend());
    ASSERT_GE(garden->tables.size(), 6);
    const QString mayHaveReached
        = u"The KOT may have reached the kitchen: its answer did not come. Check "
          u"again, Send KOT or Pay sends it again as it was; the kitchen gets it once."_qs;
    int gardenTable = 0;
    int row = 0;
    for (const auto& kind : kinds) {
        for (const auto& then : thens) {
            SCOPED_TRACE(std::string(kind.name) + ", " + then.name);
            const QString chapati = u"Chapati %1"_qs.arg(++row);
            pos = std::make_unique<PosController>(container(), ui, PosController::Services {});
            std::optional<QString> orderId;
            if (kind.kind == Kind::takeaway || kind.kind == Kind::delivery) {
                pos->selectCustomer(anu);
                pos->setOrderType(
                    kind.kind == Kind::takeaway ? PosOrderType::takeaway : PosOrderType::delivery);
            } else {
                pos->setOrderType(PosOrderType::eatIn);
                area = *garden;
                pickTable(garden->tables.at(gardenTable++));
            }
            if (kind.kind == Kind::updateKot) {
                addLine("Tea", "15", "1");
                test::runTask(pos->saveOrder());
                ASSERT_TRUE(pos->state().readonlyBill) << ui.notices.join(u'|').toStdString();
                orderId = pos->state().currentOrder.value().id;
                const QString billId = pos->state().readonlyBill->id;
                pos = std::make_unique<PosController>(container(), ui, PosController::Services {});
                test::runTask(pos->setRoute({ *orderId, billId }));
            }
            addLine(chapati.toUtf8().constData(), "20", "2");
            const QByteArray method = orderId ? "PATCH" : "POST";
            const QString path = sandbox::SandboxService::apiRoot() + u"/pos/orders"
                + (orderId ? u"/" + *orderId : QString());
            // Every answer to the send is lost until the till has said so; killed in
            // flight, the service has made its answer, which the till never reads.
            sandbox().setOverride(path,
                then.then == Then::killedAndOpenedAgain ? sandbox::ResponseOverride::hold().only(1)
                                                        : sandbox::ResponseOverride::loseAnswer(),
                method);
            QObject::connect(pos.get(), &PosController::stateChanged, pos.get(), [this] {
                if (pos->state().orderUnanswered) {
                    sandbox().clearOverrides();
                }
            });
            ui.notices.clear();
            // The guest hands over the bill's whole rupees: ₹42, or ₹58 with the tea before.
            ui.collections.push_back(PaymentCollectionResult { .mode = PaymentCollectionMode::cash,
                .storePaise = kind.kind == Kind::updateKot ? 5800 : 4200 });

            switch (then.then) {
            case Then::sendAgain:
                test::runTask(pos->saveOrder());
                EXPECT_EQ(ui.notices, QStringList { mayHaveReached });
                EXPECT_TRUE(pos->state().orderUnanswered);
                test::runTask(pos->saveOrder());
                test::runTask(pos->pay());
                break;
            case Then::payDuringTheSend: {
                auto sending = pos->saveOrder();
                auto paying = pos->pay();
                test::runTask(std::move(sending));
                test::runTask(std::move(paying));
                EXPECT_EQ(ui.notices.value(0), mayHaveReached);
                break;
            }
            case Then::killedAndOpenedAgain: {
                const qsizetype sent = devices.f.requestCount(
                    QString::fromLatin1(method) + u' ' + path.mid(sandbox::SandboxService::apiRoot().size()));
                auto sending = pos->saveOrder();
                ASSERT_TRUE(test::waitUntil([&] {
                    return devices.f.requestCount(QString::fromLatin1(method) + u' '
                               + path.mid(sandbox::SandboxService::apiRoot().size()))
                        > sent;
                }));
                pos.reset();
                container().invalidate(httpClientProvider);
                test::runTask(std::move(sending));
                EXPECT_EQ(sandbox().releaseHeldAnswers(), 1);
                pos = std::make_unique<PosController>(container(), ui, PosController::Services {});
                test::runTask(pos->setRoute({}));
                EXPECT_TRUE(pos->state().orderUnanswered);
                test::runTask(pos->checkWaitingOrder());
                EXPECT_FALSE(pos->state().orderUnanswered);
                test::runTask(pos->pay());
                break;
            }
            }
            sandbox().clearOverrides();

            // On the service: one order with one ticket of the chapati, and one bill, paid.
            QStringList orders;
            int tickets = 0;
            for (const Json& order : devices.pos().orders) {
                int ofThisRow = 0;
                for (const Json& ticket : json::readList(order, "kitchen_tickets")) {
                    for (const Json& line : json::readList(ticket, "items")) {
                        ofThisRow += json::readText(line, "name") == chapati ? 1 : 0;
                    }
                }
                if (ofThisRow > 0) {
                    orders.append(json::readText(order, "id"));
                }
                tickets += ofThisRow;
            }
            ASSERT_EQ(orders.size(), 1);
            EXPECT_EQ(tickets, 1);
            QList<const Json*> bills;
            for (const Json& bill : devices.pos().bills) {
                if (json::readText(bill, "order_id") == orders.front()) {
                    bills.append(&bill);
                }
            }
            ASSERT_EQ(bills.size(), 1) << ui.notices.join(u'|').toStdString();
            EXPECT_GT(json::readDouble(*bills.front(), "grand_total"), 0);
            EXPECT_EQ(json::readDouble(*bills.front(), "paid_total"),
                json::readDouble(*bills.front(), "grand_total"))
                << json::dump(*devices.pos().find(devices.pos().orders, orders.front())) << "\n"
                << json::dump(*bills.front());
            // The till shows that order and its bill.
            EXPECT_EQ(pos->state().currentOrder.value_or(PosOrder()).id, orders.front());
            EXPECT_EQ(pos->state().readonlyBill.value_or(PosBill()).id, json::readText(*bills.front(), "id"));
            EXPECT_FALSE(pos->state().orderUnanswered) << ui.notices.join(u'|').toStdString();
            EXPECT_FALSE(pos->state().busy);
            const std::vector<QString> errors = devices.f.session.feedback.messagesOf(FeedbackKind::error);
            EXPECT_EQ(std::count(errors.begin(), errors.end(),
                          u"Could not connect. Check your internet connection and try again."_qs),
                0);
        }
    }
}

} // namespace
} // namespace dovrenta
