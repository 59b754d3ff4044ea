// The order setup through the POS controller: an order loaded for editing, and the table it holds.
#include "core/utils/clock.h"
#include "pos_controller_fixture.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::PosControllerTest;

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

} // namespace
} // namespace dovrenta
