// The order setup through the POS controller: an order loaded for editing, and the table it holds.
#include "core/utils/clock.h"
#include "pos_controller_fixture.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::PosControllerTest;

// Drives the POS controller through order edits and table changes against a fake service, then
// checks both the controller's state and what reached the service. In the edit tests an order is
// stored first, setRoute loads it with its bill id into the cart, the cart or table is changed,
// and saveOrder sends the result and navigates. The fake's request counts, stored records and the
// recorded navigations and notices pile up over a whole test, so expected counts include the
// set-up's own calls. The last test stores no order and follows only the table lock while tables
// are picked.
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
    // Repeating the same route must not fetch again: a second load would replace a cart the user
    // may already have changed. The count of one GET below covers both calls.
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
    // The one loaded item took line_1, so the counter has to stand at 2 or the next added line
    // would share its id.
    EXPECT_EQ(loaded.nextLineId, 2);

    pos->incrementItem(QStringLiteral("line_1"));
    test::runTask(pos->saveOrder());

    const QList<Json> patches = bodies("PATCH", u"/pos/orders/" + stored.id);
    ASSERT_EQ(patches.size(), 1);
    const Json& body = patches[0];
    // The order was created with loc-1, and that id is still in savedLocation, but a one-time
    // location is sent as address and map link, without the saved location's id.
    EXPECT_FALSE(body.contains("customer_location_id"));
    EXPECT_FALSE(body.contains("lock_session_id"));
    EXPECT_EQ(body.value("delivery_address", ""), "12 MG Road");
    EXPECT_EQ(body.value("google_maps_link", ""), "https://maps.test/1");
    EXPECT_EQ(body.value("order_source", ""), "whatsapp");
    EXPECT_EQ(body["items"][0].value("quantity", 0), 2);
    // The stored item's id travels back with the new quantity, which ties the patch to the
    // existing line.
    EXPECT_EQ(body["items"][0].value("id", ""), stored.items.at(0).id.value().toStdString());
    EXPECT_EQ(devices.f.requestCount(QStringLiteral("POST /pos/orders")), 1); // the set-up's own
    // Opened from a bill, the edit ends on the order's bill as the service has it.
    EXPECT_EQ(devices.f.requestCount(u"POST /pos/orders/" + stored.id + u"/bill"), 1);
    // Billing the order again here returns the bill the save ended on. Its total is 2 x 180 = 360
    // plus 5 % tax of 18, so 378. The navigation carries this bill's id and not the bill-9 given
    // in the route.
    const PosBill bill = test::runTask(container().read(posRepositoryProvider)->billOrder(stored));
    EXPECT_EQ(bill.grandTotal, 378);
    EXPECT_EQ(ui.navigations, std::vector<PosNavigation>({ { bill.id } }));
    EXPECT_FALSE(pos->state().busy);
}

// One order goes through three saves: new, edited with its bill in place, and edited after that
// bill was discarded. The bill id tells the last two apart: it stays the same while the bill
// stands and changes after the discard.
TEST_F(PosControllerTest, AnOrderEditedAfterItsBillEndsOnItsBillPricedAgainOrOnANewOneAfterADiscard)
{
    startEatIn();
    addLine("Paneer Tikka", "240", "1");
    addLine("Chai", "15", "4");
    test::runTask(pos->saveOrder());
    const PosBill first = pos->state().readonlyBill.value();
    // 240 + 4 x 15 = 300, and 5 % tax brings it to 315.
    ASSERT_EQ(first.grandTotal, 315);
    const QString orderId = pos->state().currentOrder.value().id;
    const auto billOnTheService = [this](const QString& id) {
        return test::runTask(container().read(posRepositoryProvider)->billDetails(id));
    };

    // "Edit in POS" from the bill: two chai cancelled, a gobi and a chai more.
    test::runTask(pos->setRoute({ orderId, first.id }));
    ASSERT_EQ(pos->state().cart.size(), 2);
    // The line id is copied before the cart changes, so both decrements hit the same line and take
    // chai from 4 to 2.
    const QString chai = pos->state().cart[1].localId;
    test::runTask(pos->decrementOrRemoveItem(chai));
    test::runTask(pos->decrementOrRemoveItem(chai));
    addLine("Gobi Manchurian", "165", "1");
    addLine("Chai", "15", "1");
    test::runTask(pos->saveOrder());
    // A single entry also shows that the first save of the new order did not navigate; it left its
    // bill in readonlyBill instead.
    EXPECT_EQ(ui.navigations, std::vector<PosNavigation>({ { first.id } }));
    const PosBill repriced = billOnTheService(first.id);
    EXPECT_EQ(repriced.subtotal, 450);
    EXPECT_EQ(repriced.taxTotal, 22.5);
    // 240 + 165 + 3 x 15 = 450, tax 22.5, and the sum of 472.5 is rounded up to 473.
    EXPECT_EQ(repriced.grandTotal, 473);
    EXPECT_EQ(repriced.balanceDue, 473);

    // The bill discarded, the next edit makes a new bill, and the table is billed again.
    test::runTask(container().read(posRepositoryProvider)->discardBill(repriced));
    // A new controller starts without the cart and order of the previous edit, while ui and the
    // service keep their records. That is why two navigations are expected below.
    pos = std::make_unique<PosController>(container(), ui, PosController::Services {});
    // The route still names the discarded bill, so the save has to find out that it can no longer
    // be used.
    test::runTask(pos->setRoute({ orderId, first.id }));
    addLine("Chai", "15", "2");
    test::runTask(pos->saveOrder());
    ASSERT_EQ(ui.navigations.size(), 2u);
    const QString second = ui.navigations.back().billDetailsId.value_or(QString());
    EXPECT_NE(second, first.id);
    const PosBill fresh = billOnTheService(second);
    EXPECT_EQ(fresh.grandTotal, 504); // 480 and 5 % tax
    EXPECT_EQ(fresh.status, u"generated");
    EXPECT_EQ(billOnTheService(first.id).status, u"discarded");
    EXPECT_EQ(json::readText(*devices.pos().table(table.id), "status"), u"billed");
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
    // The order was created with a table id alone; the area is worked out from it while loading.
    EXPECT_EQ(state.area.value().id, area.id);
    EXPECT_EQ(state.table.value().id, table.id);
    EXPECT_EQ(locks().ownedTableId, table.id);
    EXPECT_FALSE(state.busy);

    // The picker lets the order's own table, busy with that order, be chosen again.
    ui.tables.push_back(PosTableChoice {});
    // The choice queued above answers this call, so it has to be queued first. The check is on
    // what the picker was handed: the edited order's table id.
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
    // Tea and Coffee make two items; the two coffees are one line with quantity 2.
    EXPECT_EQ(json::readList(*updated, "items").size(), 2u);
}

TEST_F(PosControllerTest, AnEditedOrderMovesToTheTableChosenWithItsBillOrStaysWhereTheServiceSaysNo)
{
    const auto repository = container().read(posRepositoryProvider);
    const PosOrder stored
        = test::runTask(repository->createOrder(PosOrderRequest { .orderType = PosOrderType::eatIn,
            .items = { PosCartItem { .name = QStringLiteral("Tea"), .unitPrice = 15, .quantity = 2 } },
            .diningTableId = table.id }));
    // Billed before the edit, so the move has to carry an existing bill along: the same bill id
    // ends up on the new table and the old table becomes free.
    const PosBill bill = test::runTask(repository->billOrder(stored));
    const auto tableStatus
        = [this](const QString& id) { return json::readText(*devices.pos().table(id), "status"); };

    test::runTask(pos->setRoute({ stored.id, bill.id }));
    pickTable(otherTable);
    ASSERT_EQ(pos->state().table, otherTable);
    test::runTask(pos->saveOrder());
    EXPECT_EQ(ui.navigations, std::vector<PosNavigation>({ { bill.id } }));
    const PosBill moved = test::runTask(repository->billDetails(bill.id));
    EXPECT_EQ(moved.order.value().diningTableId, otherTable.id);
    EXPECT_EQ(tableStatus(otherTable.id), u"billed");
    EXPECT_EQ(tableStatus(table.id), u"free");

    // Taken by another order meanwhile: the service says no and the order stays where it is.
    const DiningTable taken = area.tables.at(1); // T2, occupied
    pos = std::make_unique<PosController>(container(), ui, PosController::Services {});
    test::runTask(pos->setRoute({ stored.id, bill.id }));
    pickTable(taken);
    test::runTask(pos->saveOrder());
    // Still the one navigation from the first save; a refused save must not leave the screen.
    EXPECT_EQ(ui.navigations.size(), 1u);
    EXPECT_EQ(test::runTask(repository->orderDetails(stored.id)).diningTableId, otherTable.id);
    // The cart survives the refusal and busy is cleared, so the user can choose another table and
    // save again.
    EXPECT_EQ(pos->state().cart.size(), 1);
    EXPECT_FALSE(pos->state().busy);
}

TEST_F(PosControllerTest, ATableHeldElsewhereIsRefusedWithItsOwnerAndThePreviousTableStaysSelected)
{
    pos->setOrderType(PosOrderType::eatIn);
    pickTable(otherTable);
    ASSERT_EQ(locks().ownedTableId, otherTable.id);

    // Ravi's lock is put straight into the fake service under another session. Its heartbeat is
    // read from the app's own clock, so the lock counts as current when the pick is made.
    devices.pos().locks.insert(table.id,
        Json { { "id", "lock-ravi" }, { "dining_table_id", table.id.toStdString() },
            { "locked_by_name", "Ravi" }, { "locked_by_employee_code", "017" }, { "session_id", "pos-1-abc" },
            { "last_heartbeat_at",
                Clock::current().now().toUTC().toString(Qt::ISODateWithMs).toStdString() } });
    pickTable(table);

    EXPECT_EQ(ui.notices, QStringList({ QStringLiteral("This table is being taken by Ravi (EMP-017).") }));
    // Selection and lock part ways here: otherTable stays selected although its lock is released,
    // as checked below. A selected table is therefore no proof that its lock is held.
    EXPECT_EQ(pos->state().table, otherTable);
    EXPECT_EQ(pos->state().area, area);
    EXPECT_EQ(devices.f.requestCount(QStringLiteral("POST /pos/orders")), 0);
    // The table held until then is given back to the service, not merely forgotten.
    EXPECT_FALSE(locks().ownedTableId);
    EXPECT_EQ(devices.f.requestCount(u"POST /pos/tables/" + otherTable.id + u"/unlock"), 1);
    EXPECT_FALSE(devices.pos().locks.contains(otherTable.id));
}

} // namespace
} // namespace dovrenta
