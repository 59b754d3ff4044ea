/*
 * Tests the order board from its rules up to its widgets. The rule tests call plain functions on
 * hand-built orders: which columns and orders a mode has, what the filter lets through, which step
 * a card offers and what the start-run message says. The board tests feed row snapshots to an
 * OrdersBoard and read its list and column models back, with signal spies proving how rows moved.
 * The slide and card tests drive real widgets through synthetic input or explicit layout calls, so
 * they need a running Qt application. Orders come from one helper that derives the texts from the
 * id, and several expectations rely on those texts.
 */
#include "features/orders/application/orders_board_rules.h"
#include "features/orders/presentation/order_card.h"
#include "features/orders/presentation/orders_board.h"
#include "features/orders/presentation/slide_action.h"
#include "widget_snapshot.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace dovrenta {
namespace {

// Builds an order whose number and customer name follow from its id: "7" gives "TD-7" and
// "Customer 7". The search tests match on these derived texts, so changing the prefixes breaks
// them. What is not set here keeps the default of DeliveryOrder, and tests add amounts, items or
// contacts themselves.
DeliveryOrder boardOrder(const char* id, OrderStatus status,
    OrderFulfillmentType type = OrderFulfillmentType::delivery, std::optional<QString> agentId = std::nullopt)
{
    DeliveryOrder order;
    order.id = QString::fromLatin1(id);
    order.orderNumber = QStringLiteral("TD-") + order.id;
    order.customerName = QStringLiteral("Customer ") + order.id;
    order.status = status;
    order.fulfillmentType = type;
    order.assignedAgentId = std::move(agentId);
    return order;
}

// Collects the ids in row order, so comparing the result with a list checks the order of the rows
// as well as which ones are present.
QStringList idsOf(const OrderListModel& model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row) {
        ids.append(model.rowAt(row).id);
    }
    return ids;
}

// The columns of each mode, and which orders each mode lists for the agent "me".
TEST(OrdersBoardRulesTest, EachModeHasItsColumnsAndOrders)
{
    using enum OrderStatus;
    // The lists are compared as sequences, so the order of the statuses counts too, not just which
    // ones a mode has.
    const std::map<OrdersScreenMode, QList<OrderStatus>> columns {
        { OrdersScreenMode::admin,
            { newOrder, preparing, prepared, packed, assigned, outForDelivery, delivered, cancelled } },
        { OrdersScreenMode::deliveries, { packed, assigned, outForDelivery } },
        { OrdersScreenMode::ready, { packed } },
        { OrdersScreenMode::agent, { packed, assigned, outForDelivery } },
    };
    for (const auto& [mode, statuses] : columns) {
        EXPECT_EQ(ordersModeInfo(mode).statuses, statuses);
    }
    const std::optional<QString> me = QStringLiteral("me");
    // The flags follow the order of the modes in the loop below, not that of the map above. Order
    // 4 shows that the agent mode lists the agent's own delivered order although it has no
    // delivered column. Order 5 is packed but already has another agent: ready still lists it, the
    // agent mode does not.
    const std::vector<std::pair<DeliveryOrder, std::vector<bool>>> listed {
        // admin, deliveries, ready, agent
        { boardOrder("1", packed), { true, true, true, true } },
        { boardOrder("2", packed, OrderFulfillmentType::takeaway), { true, false, false, false } },
        { boardOrder("3", assigned, OrderFulfillmentType::delivery, QStringLiteral("other")),
            { true, true, false, false } },
        { boardOrder("4", delivered, OrderFulfillmentType::delivery, me), { true, false, false, true } },
        { boardOrder("5", packed, OrderFulfillmentType::delivery, QStringLiteral("other")),
            { true, true, true, false } },
        { boardOrder("6", newOrder, OrderFulfillmentType::dineIn), { true, false, false, false } },
    };
    for (const auto& [order, expected] : listed) {
        SCOPED_TRACE(order.id.toStdString());
        int index = 0;
        for (const OrdersScreenMode mode : { OrdersScreenMode::admin, OrdersScreenMode::deliveries,
                 OrdersScreenMode::ready, OrdersScreenMode::agent }) {
            EXPECT_EQ(isOrderOfMode(mode, order, me), expected[std::size_t(index++)]);
        }
    }
    EXPECT_EQ(ordersModeOfRoute(QStringLiteral("readyOrders")), OrdersScreenMode::ready);
    // The route name and the mode differ here: "adminOrders" opens the deliveries mode, not the
    // admin one.
    EXPECT_EQ(ordersModeOfRoute(QStringLiteral("adminOrders")), OrdersScreenMode::deliveries);
}

TEST(OrdersBoardRulesTest, TheSearchIgnoresCaseAndTheChipsChooseStatuses)
{
    // The five searches below each hit another text of this order: agent name, item name, bill
    // number, order number and customer name. The last two come from boardOrder. The stored texts
    // are in upper or mixed case and the searches in lower case, so a case-sensitive match would
    // fail.
    DeliveryOrder order = boardOrder("7", OrderStatus::assigned);
    order.assignedAgentName = QStringLiteral("ANIL Kumar");
    order.items = { OrderLineItem { .name = QStringLiteral("MASALA Dosa") } };
    order.billNumber = QStringLiteral("BILL-42");
    for (const char* search : { "anil", "masala", "bill-42", "td-7", "customer 7" }) {
        EXPECT_TRUE(OrdersFilter { .search = QString::fromLatin1(search) }.matches(order)) << search;
    }
    EXPECT_FALSE(OrdersFilter { .search = QStringLiteral("paneer") }.matches(order));

    OrdersFilter filter;
    EXPECT_FALSE(filter.isActive());
    // Switching packed off makes the filter active and removes that column. The order still
    // matches because it is assigned, and the deliveries mode keeps its other two columns in their
    // usual order.
    filter.toggle(OrderStatus::packed, false);
    EXPECT_TRUE(filter.isActive());
    EXPECT_TRUE(filter.matches(order));
    EXPECT_EQ(visibleBoardStatuses(OrdersScreenMode::deliveries, filter),
        (QList { OrderStatus::assigned, OrderStatus::outForDelivery }));
    // Every chip off: all orders and all columns again, and the filter still counts as set.
    filter.selected.clear();
    EXPECT_TRUE(filter.isActive());
    EXPECT_TRUE(filter.matches(order));
    EXPECT_EQ(visibleBoardStatuses(OrdersScreenMode::deliveries, filter),
        ordersModeInfo(OrdersScreenMode::deliveries).statuses);
    // Only statuses the mode has no column of: all of its columns.
    filter.selected = { OrderStatus::newOrder };
    EXPECT_FALSE(filter.matches(order));
    EXPECT_EQ(visibleBoardStatuses(OrdersScreenMode::ready, filter), QList { OrderStatus::packed });
}

// Checks the step offered for a mode and an order, and for kitchen steps the status it leads to.
// The fulfilment type decides the path after prepared: a dine-in order goes straight to delivered
// as "Mark Served", while a takeaway order goes to packed first and then to delivered. A packed
// delivery order gets "Assign Agent" instead.
TEST(OrdersBoardRulesTest, TheNextStepOfEachCard)
{
    using enum OrderStatus;
    struct Case {
        OrdersScreenMode mode;
        DeliveryOrder order;
        const char* label; // none: no step
        // Compared only when the action is a statusStep; for the other kinds of step this value is
        // not read.
        std::optional<OrderStatus> next;
    };
    const auto dineIn = OrderFulfillmentType::dineIn;
    const auto takeaway = OrderFulfillmentType::takeaway;
    const std::vector<Case> cases {
        { OrdersScreenMode::ready, boardOrder("a", packed), "Assign Agent", std::nullopt },
        { OrdersScreenMode::admin, boardOrder("b", packed), "Assign Agent", std::nullopt },
        { OrdersScreenMode::deliveries, boardOrder("c", outForDelivery), "Re-Assign Agent", std::nullopt },
        { OrdersScreenMode::admin, boardOrder("d", newOrder, dineIn), "Start Preparing", preparing },
        { OrdersScreenMode::admin, boardOrder("e", preparing), "Mark Prepared", prepared },
        { OrdersScreenMode::admin, boardOrder("f", prepared, dineIn), "Mark Served", delivered },
        { OrdersScreenMode::admin, boardOrder("g", prepared, takeaway), "Mark Packed", packed },
        { OrdersScreenMode::admin, boardOrder("h", packed, takeaway), "Mark Delivered", delivered },
        { OrdersScreenMode::admin, boardOrder("i", delivered), nullptr, std::nullopt },
        { OrdersScreenMode::agent, boardOrder("j", packed), "Assign to Me", std::nullopt },
        { OrdersScreenMode::agent, boardOrder("k", assigned), "Start Delivery", std::nullopt },
        { OrdersScreenMode::agent, boardOrder("l", outForDelivery), "Delivered", std::nullopt },
        { OrdersScreenMode::agent, boardOrder("m", cancelled), nullptr, std::nullopt },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.order.id.toStdString());
        const std::optional<OrderPrimaryAction> action = orderPrimaryAction(item.mode, item.order);
        // A null label must go with a missing action, and a label with a present one. Being an
        // assertion, a mismatch ends the test before the label is compared.
        ASSERT_EQ(action.has_value(), item.label != nullptr);
        if (action) {
            EXPECT_STREQ(action->english, item.label);
            EXPECT_EQ(action->reassign, QByteArray(item.label) == "Re-Assign Agent");
        }
        if (action && action->step == OrderStep::statusStep) {
            EXPECT_EQ(nextKitchenStatus(item.order), item.next);
        }
    }
}

// The two counts are worded independently: the noun follows the started count and the verb and
// photo follow the skipped count. So 0 started gives "0 deliveries", 1 gives "1 delivery", and
// with 0 skipped the second sentence is left out.
TEST(OrdersBoardRulesTest, TheStartRunMessageNamesTheSkippedOrders)
{
    const AppTranslations english(QStringLiteral("en"));
    const struct {
        int started;
        int skipped;
        const char* message;
    } cases[]
        = { { 2, 1, "Started 2 deliveries. 1 needs a package photo." }, { 3, 0, "Started 3 deliveries." },
              { 1, 0, "Started 1 delivery." }, { 1, 2, "Started 1 delivery. 2 need package photos." },
              { 0, 1, "Started 0 deliveries. 1 needs a package photo." } };
    for (const auto& item : cases) {
        EXPECT_EQ(startRunMessage(english, item.started, item.skipped).toStdString(), item.message);
    }
}

// One order's status change reaches the column models as one row leaving a
// column and one arriving in the next, whether the order list comes patched
// from the one shown (as the watched orders do) or whole; nothing is reset.
TEST(OrdersBoardTest, AStatusChangeMovesOneRowBetweenColumns)
{
    for (const bool patched : { true, false }) {
        SCOPED_TRACE(patched ? "patched" : "whole");
        OrdersBoard board(OrdersScreenMode::deliveries);
        std::vector<OrderRow> orders;
        for (const char* id : { "1", "2", "3", "4" }) {
            orders.push_back(std::make_shared<const DeliveryOrder>(
                boardOrder(id, QByteArray(id) == "3" ? OrderStatus::assigned : OrderStatus::packed)));
        }
        // Version 0 with no edits describes a whole list. The snapshot is kept because the patched
        // pass names its version as the one its edit starts from.
        const RowSnapshot<DeliveryOrder> first(orders, 0, {});
        board.setOrders(first);
        OrderListModel& packed = *board.column(OrderStatus::packed);
        OrderListModel& assigned = *board.column(OrderStatus::assigned);
        EXPECT_EQ(idsOf(packed), (QStringList { "1", "2", "4" }));
        EXPECT_EQ(idsOf(assigned), QStringList { "3" });

        // The spies are attached after the first setOrders, so they count only what the second one
        // causes.
        QSignalSpy packedResets(&packed, &QAbstractItemModel::modelReset);
        QSignalSpy assignedResets(&assigned, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&packed, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&assigned, &QAbstractItemModel::rowsInserted);
        QSignalSpy listResets(board.list(), &QAbstractItemModel::modelReset);
        QSignalSpy listChanges(board.list(), &QAbstractItemModel::dataChanged);
        // The shared rows are const, so the change is made on a copy and the pointer in the vector
        // is replaced. The row object the board was first given stays as it was, which leaves an
        // old and a new state to compare.
        DeliveryOrder moved = *orders[1];
        moved.status = OrderStatus::assigned;
        orders[1] = std::make_shared<const DeliveryOrder>(moved);
        // Both variants carry the complete new list; the patched one adds the version it builds on
        // and the single change at position 1. The expectations below are the same for both.
        board.setOrders(patched ? RowSnapshot<DeliveryOrder>(orders, first.version(),
                            { { RowEdit<DeliveryOrder>::Kind::change, 1, 1, orders[1] } })
                                : RowSnapshot<DeliveryOrder>(orders, 0, {}));

        EXPECT_EQ(idsOf(packed), (QStringList { "1", "4" }));
        EXPECT_EQ(idsOf(assigned), (QStringList { "2", "3" }));
        ASSERT_EQ(removed.size(), 1);
        // Argument 1 of rowsRemoved and rowsInserted is the first affected row. Order 2 was at row
        // 1 of packed (1, 2, 4) and arrives at row 0 of assigned, ahead of order 3, because
        // columns keep the order of the full list.
        EXPECT_EQ(removed.front().at(1).toInt(), 1);
        ASSERT_EQ(inserted.size(), 1);
        EXPECT_EQ(inserted.front().at(1).toInt(), 0);
        EXPECT_EQ(packedResets.size() + assignedResets.size() + listResets.size(), 0);
        // The full list still holds the order at the same position, so there the move shows as one
        // changed row, not as a removal and an insertion.
        EXPECT_EQ(listChanges.size(), 1);
        EXPECT_EQ(board.list()->rowAt(1).status, OrderStatus::assigned);
    }
}

// Changing the user or the filter must recompute the rows from the orders the board already holds:
// setOrders is called once and is not repeated after setUserId or setFilter.
TEST(OrdersBoardTest, TheFilterAndTheUserChooseTheRows)
{
    OrdersBoard board(OrdersScreenMode::agent);
    board.setOrders(RowSnapshot<DeliveryOrder>(std::vector<DeliveryOrder> {
        boardOrder("mine", OrderStatus::assigned, OrderFulfillmentType::delivery, QStringLiteral("me")),
        boardOrder("open", OrderStatus::packed),
        boardOrder("theirs", OrderStatus::assigned, OrderFulfillmentType::delivery, QStringLiteral("other")),
    }));
    // Without a user, no assigned order counts as the agent's own, so only the unassigned packed
    // one is listed. Setting the user adds "mine", in its place ahead of "open", and leaves
    // "theirs" out.
    EXPECT_EQ(idsOf(*board.list()), QStringList { "open" });
    board.setUserId(QStringLiteral("me"));
    EXPECT_EQ(idsOf(*board.list()), (QStringList { "mine", "open" }));
    board.setFilter(OrdersFilter { .search = QStringLiteral("MINE") });
    EXPECT_EQ(idsOf(*board.list()), QStringList { "mine" });
    // The filter reaches the columns as well as the list. The packed column still exists when its
    // last row is filtered out; it is merely empty.
    EXPECT_EQ(idsOf(*board.column(OrderStatus::packed)), QStringList());
}

// A drag released at 78 % of the travel runs the action once, at 77 % not;
// either way the knob is back at the start.
TEST(SlideActionTest, FiresOnceFromSeventyEightPercent)
{
    SlideAction slide;
    slide.resize(452, SlideTravel::trackHeight); // a travel of 400 px
    slide.show();
    // The travel is the track width less 52, here 452 - 52 = 400, which makes 1 % equal to 4 px.
    // The drag distances below depend on this: 77 % is 308 px and 78 % is 312 px.
    ASSERT_DOUBLE_EQ(slide.travel().maxTravel(), 400);
    QSignalSpy fired(&slide, &SlideAction::triggered);
    // Presses at x = 30, moves in two steps and releases at the full distance, so a drag of 308
    // ends at x = 338. The widget gets the events directly, and positions beyond its edge are
    // possible.
    const auto drag = [&](int distance) {
        const QPoint start(30, 26);
        QTest::mousePress(&slide, Qt::LeftButton, {}, start);
        QTest::mouseMove(&slide, start + QPoint(distance / 2, 0));
        QTest::mouseMove(&slide, start + QPoint(distance, 0));
        QTest::mouseRelease(&slide, Qt::LeftButton, {}, start + QPoint(distance, 0));
    };
    drag(308); // 77 %
    EXPECT_EQ(fired.size(), 0);
    EXPECT_EQ(slide.travel().offset(), 0);
    drag(312); // 78 %
    EXPECT_EQ(fired.size(), 1);
    EXPECT_EQ(slide.travel().offset(), 0);
    // The release point x = 1030 lies far outside the 452 px track, and the action still runs just
    // once. The spy keeps counting across drags, hence 2.
    drag(1000); // held at the end of the track
    EXPECT_EQ(fired.size(), 2);
}

// Holding the right arrow acts as a drag: each press moves the knob by a tenth of the travel and
// releasing the key ends the drag. Seven presses reach 0.7, below the 0.78 threshold, so nothing
// runs; eight reach 0.8 and run the action once.
TEST(SlideActionTest, TheKeyboardDragsAndCompletesIt)
{
    SlideAction slide;
    slide.resize(452, SlideTravel::trackHeight);
    slide.show();
    QSignalSpy fired(&slide, &SlideAction::triggered);
    for (int press = 0; press < 7; ++press) {
        QTest::keyPress(&slide, Qt::Key_Right);
    }
    // The progress is compared with a tolerance because adding up steps in floating point need not
    // give exactly 0.7.
    EXPECT_NEAR(slide.travel().progress(), 0.7, 1e-9);
    QTest::keyRelease(&slide, Qt::Key_Right);
    EXPECT_EQ(fired.size(), 0);
    EXPECT_EQ(slide.travel().offset(), 0);
    for (int press = 0; press < 8; ++press) {
        QTest::keyPress(&slide, Qt::Key_Right);
    }
    QTest::keyRelease(&slide, Qt::Key_Right);
    EXPECT_EQ(fired.size(), 1);
    // Return with Control runs the action without any drag. Return alone does nothing, so the
    // count stays at 2.
    QTest::keyClick(&slide, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(fired.size(), 2);
    QTest::keyClick(&slide, Qt::Key_Return);
    EXPECT_EQ(fired.size(), 2);
}

// A track of 52 px leaves a travel of zero. The progress must then be 0 rather than the result of
// a division by zero, and a release must not count as reaching the end, whatever the drag
// distance.
TEST(SlideActionTest, ANarrowTrackNeverFires)
{
    SlideTravel travel;
    travel.setTrackWidth(52);
    travel.dragBy(100);
    EXPECT_EQ(travel.progress(), 0);
    EXPECT_FALSE(travel.release());
}

// Sets two orders on one card in turn, so it also checks that texts, badges and buttons of the
// first do not linger. The first order is unpaid and has no agent; the second is paid online, has
// an agent and comes with options.
TEST(OrderCardTest, ShowsThreeLinesTheBadgesAndTheStepWhenGiven)
{
    OrderCard card { AppTranslations(QStringLiteral("en")) };
    DeliveryOrder order = boardOrder("9", OrderStatus::prepared, OrderFulfillmentType::dineIn);
    order.orderAmount = 250;
    for (const char* name : { "Dosa", "Vada", "Idli", "Chai", "Upma" }) {
        order.items.append(OrderLineItem { .name = QString::fromLatin1(name), .quantity = 2 });
    }
    card.setOrder(order, {});
    // A child widget reports isVisible only while its window is shown, so without this the checks
    // that the slide and the button are hidden would pass for the wrong reason.
    card.show();
    EXPECT_EQ(card.itemsText(), QStringLiteral("2 x Dosa, 2 x Vada, 2 x Idli"));
    // Counts the lines left out, not the pieces: five lines less the three shown gives 2, although
    // those two lines hold four pieces.
    EXPECT_EQ(card.moreItemsText(), QStringLiteral("+2 more items"));
    EXPECT_EQ(card.badgeTexts(), (QStringList { QStringLiteral("₹250"), QStringLiteral("Dine-in") }));
    EXPECT_EQ(card.agentText(), QString());
    EXPECT_FALSE(card.slide()->isVisible());
    EXPECT_FALSE(card.navigateButton()->isVisible());

    // Exactly three lines is the limit at which no "more items" text appears.
    order.items.resize(3);
    order.paidAmount = 250;
    order.paymentType = PaymentType::online;
    order.assignedAgentName = QStringLiteral("Anil Kumar");
    card.setOrder(
        order, { .navigate = true, .action = OrderCardAction { .label = QStringLiteral("Mark Served") } });
    EXPECT_EQ(card.moreItemsText(), QString());
    EXPECT_EQ(card.badgeTexts(),
        (QStringList { QStringLiteral("₹250"), QStringLiteral("Paid ₹250"), QStringLiteral("Online"),
            QStringLiteral("Dine-in") }));
    EXPECT_EQ(card.agentText(), QStringLiteral("Anil Kumar"));
    EXPECT_TRUE(card.slide()->isVisible());
    EXPECT_TRUE(card.navigateButton()->isVisible());
    card.setOrder(order, { .action = OrderCardAction {} }); // an action without a label
    EXPECT_FALSE(card.slide()->isVisible());
}

// Lines name their portion (none for a full or blank one); a phone or address
// that is blank has no row.
TEST(OrderCardTest, LinesNameTheirPortionAndBlankContactRowsHide)
{
    OrderCard card { AppTranslations(QStringLiteral("en")) };
    DeliveryOrder order = boardOrder("7", OrderStatus::newOrder, OrderFulfillmentType::dineIn);
    order.customerPhone = QStringLiteral("  ");
    // The portion is trimmed before it is shown, so " Half " becomes "(Half)". The other two lines
    // cover the cases without brackets: a full portion and a null one.
    order.items = { OrderLineItem { .name = QStringLiteral("Paneer Tikka"),
                        .portionName = QStringLiteral(" Half "),
                        .quantity = 2 },
        OrderLineItem {
            .name = QStringLiteral("Naan"), .portionName = QStringLiteral("Full"), .quantity = 3 },
        OrderLineItem { .name = QStringLiteral("Lassi"), .portionName = QString(), .quantity = 1 } };
    card.setOrder(order, {});
    card.show();
    EXPECT_EQ(card.itemsText(), QStringLiteral("2 x Paneer Tikka (Half), 3 x Naan, 1 x Lassi"));
    EXPECT_EQ(card.phoneText(), QString());
    EXPECT_EQ(card.addressText(), QString());
    card.resize(320, card.heightForWidth(320));
    EXPECT_FALSE(test::saveWidgetPng(&card, QStringLiteral("order_card_dine_in")).isEmpty());
    // Taken while both contact rows are hidden, as the base for the last check. The same card must
    // grow once the phone and address are filled in, so a height kept from the first order would
    // fail there.
    const int withoutRows = card.heightForWidth(320);

    order.customerPhone = QStringLiteral("98470 12345");
    order.deliveryAddress = QStringLiteral("Table 4");
    card.setOrder(order, {});
    EXPECT_EQ(card.phoneText(), QStringLiteral("98470 12345"));
    EXPECT_EQ(card.addressText(), QStringLiteral("Table 4"));
    EXPECT_GT(card.heightForWidth(320), withoutRows);
}

// A card that is never shown (the list draws its cards with one such stamp)
// takes, for each order set on it, the height its badges need: the fulfilment
// badge that wraps onto a row of its own shows whole, in every language.
TEST(OrderCardTest, AReusedCardMakesRoomForBadgesThatWrap)
{
    constexpr int width = 300;
    for (const char* code : { "en", "ml", "hi", "ta", "bn" }) {
        SCOPED_TRACE(code);
        const AppTranslations texts { QString::fromLatin1(code) };
        DeliveryOrder small = boardOrder("1", OrderStatus::packed, OrderFulfillmentType::dineIn);
        small.orderAmount = 250;
        DeliveryOrder wide = boardOrder("2", OrderStatus::assigned);
        wide.orderAmount = 1250;
        wide.paidAmount = 1250;
        wide.paymentType = PaymentType::online;
        wide.assignedAgentName = QStringLiteral("Anil Kumar");

        OrderCard fresh { texts };
        fresh.setOrder(wide, {});
        OrderCard freshSmall { texts };
        freshSmall.setOrder(small, {});
        // The rest depends on this difference. If both orders needed the same height, a stamp that
        // kept the height of the small order would pass unnoticed.
        ASSERT_GT(fresh.heightForWidth(width), freshSmall.heightForWidth(width)) << "the badges wrap";

        // The stamp is laid out for the small order first, so that any sizes its layout caches are
        // those of the wrong order when the wide one is set. Its height must then equal that of a
        // card that has held only the wide order.
        OrderCard stamp { texts };
        stamp.setOrder(small, {});
        stamp.resize(width, stamp.heightForWidth(width));
        stamp.layout()->activate();
        stamp.setOrder(wide, {});
        EXPECT_EQ(stamp.heightForWidth(width), fresh.heightForWidth(width));
        stamp.resize(width, stamp.heightForWidth(width));
        // Lays out the children at once. Otherwise the layout would wait for an event that is not
        // delivered here, since the test runs no event loop, and the badge geometry below would be
        // out of date.
        stamp.layout()->activate();
        const QString delivery = texts.t("orders.type.delivery", "Delivery");
        const QList<QWidget*> found = stamp.findChildren<QWidget*>();
        // Badges are found by their accessible name, which is their translated text, so the search
        // has to use the same translation as the card.
        const auto badge = std::find_if(found.cbegin(), found.cend(),
            [&](const QWidget* child) { return child->accessibleName() == delivery; });
        ASSERT_NE(badge, found.cend());
        const QWidget* row = (*badge)->parentWidget();
        // A widget's geometry is in its parent's coordinates, so it can be compared with the
        // parent's own rect. A badge on a second line that the row has no height for would reach
        // below that rect.
        EXPECT_TRUE(row->rect().contains((*badge)->geometry()))
            << "badge " << (*badge)->geometry().y() << '+' << (*badge)->height() << " in a row of "
            << row->height();
        EXPECT_FALSE(
            test::saveWidgetPng(&stamp, QStringLiteral("order_card_reused_%1").arg(QString::fromLatin1(code)))
                .isEmpty());
    }
}

// The list draws every card with one stamp, laid out and painted at once for
// each order: a badge takes the width of its new text before the paint, so
// that "₹154.35" and "Takeaway" show whole after "₹250" and "Dine-in".
TEST(OrderCardTest, AReusedCardsBadgesTakeTheWidthOfTheirNewText)
{
    constexpr int width = 320;
    DeliveryOrder before = boardOrder("1", OrderStatus::packed, OrderFulfillmentType::dineIn);
    before.orderAmount = 250;
    DeliveryOrder after = boardOrder("2", OrderStatus::packed, OrderFulfillmentType::takeaway);
    after.orderAmount = 154.35;
    OrderCard stamp { AppTranslations(QStringLiteral("en")) };
    // Makes the card count as shown, so its children are laid out as visible widgets, without
    // putting a window on the screen.
    stamp.setAttribute(Qt::WA_DontShowOnScreen);
    stamp.show();
    // The checks come after the loop, so they see the second order on a stamp already laid out for
    // the first, whose texts are shorter.
    for (const DeliveryOrder& order : { before, after }) {
        stamp.setOrder(order, {});
        stamp.resize(width, stamp.heightForWidth(width));
        stamp.layout()->activate();
    }
    ASSERT_EQ(stamp.badgeTexts(), (QStringList { QStringLiteral("₹154.35"), QStringLiteral("Takeaway") }));
    for (const QString& text : stamp.badgeTexts()) {
        const QList<QWidget*> found = stamp.findChildren<QWidget*>();
        const auto badge = std::find_if(found.cbegin(), found.cend(), [&](const QWidget* child) {
            // Skips hidden children, so that a badge that is not in use cannot be taken for the
            // one on show.
            return child->accessibleName() == text && child->isVisibleTo(&stamp);
        });
        ASSERT_NE(badge, found.cend());
        // A badge narrower than its size hint would cut its text off. Keeping the width from
        // "₹250" would fail here for "₹154.35".
        EXPECT_GE((*badge)->width(), (*badge)->sizeHint().width()) << text.toStdString();
    }
    EXPECT_FALSE(test::saveWidgetPng(&stamp, QStringLiteral("order_card_reused_takeaway")).isEmpty());
}

} // namespace
} // namespace dovrenta
