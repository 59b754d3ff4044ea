// The cart rules and the cart through the POS controller.
#include "features/pos/application/pos_cart_rules.h"
#include "features/pos/data/kot_ticket.h"
#include "pos_controller_fixture.h"
#include "unreadable_prices.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::PosControllerTest;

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
        // A quantity that is not a whole number is refused as 0 is, not taken as 1.
        { "Tea", "10", "x", false },
        { "Tea", "10", "abc", false },
        { "Tea", "10", "1.5", false },
        { "Tea", "10", " 2 ", true },
    };
    for (const auto& c : cases) {
        const qsizetype before = pos->state().cart.size();
        ui.notices.clear();
        addLine(c.name, c.price, c.quantity);
        EXPECT_EQ(pos->state().cart.size(), before + (c.taken ? 1 : 0)) << c.name << c.price << c.quantity;
        EXPECT_EQ(ui.notices,
            c.taken ? QStringList() : QStringList { u"Enter a valid item, price and quantity."_qs })
            << c.name << c.price << c.quantity;
    }
    const QList<PosCartItem>& cart = pos->state().cart;
    ASSERT_EQ(cart.size(), 2);
    EXPECT_EQ(cart[0].localId, u"line_1");
    EXPECT_EQ(cart[1].localId, u"line_2");
    EXPECT_EQ(cart[0].quantity, 1);
    EXPECT_EQ(cart[1].quantity, 2);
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

// A line already on a kitchen ticket leaves the cart only once the user
// confirms; after Update KOT the kitchen sees it voided on its ticket, the
// other lines as they were.
TEST_F(PosControllerTest, ASentLineIsRemovedOnlyWhenConfirmedAndTheKitchenSeesItVoided)
{
    const PosOrder stored = test::runTask(
        container()
            .read(posRepositoryProvider)
            ->createOrder(PosOrderRequest { .orderType = PosOrderType::takeaway,
                .items = { PosCartItem { .name = QStringLiteral("Dosa"), .unitPrice = 60, .quantity = 1 },
                    PosCartItem { .name = QStringLiteral("Masala Chai"), .unitPrice = 20, .quantity = 1 } },
                .customerName = QStringLiteral("Anu") }));
    test::runTask(pos->setRoute({ stored.id, {} }));
    ASSERT_EQ(pos->state().cart.size(), 2);
    ASSERT_TRUE(pos->state().cart[1].isSentToKitchen());
    const QString chai = pos->state().cart[1].localId;

    ui.confirmations = { false };
    test::runTask(pos->decrementOrRemoveItem(chai));
    EXPECT_EQ(pos->state().cart.size(), 2) << "kept when the user cancels";
    ui.confirmations = { true };
    test::runTask(pos->decrementOrRemoveItem(chai));
    ASSERT_EQ(pos->state().cart.size(), 1);
    ASSERT_EQ(ui.confirmationsAsked.size(), 2u);
    EXPECT_EQ(ui.confirmationsAsked[0].message.arguments.value(QStringLiteral("item")), u"Masala Chai");
    EXPECT_EQ(ui.confirmationsAsked[0].message.key, u"pos.sent_item.remove_message");

    // A line not yet sent goes without a question.
    addLine("Lime Soda", "40", "1");
    test::runTask(pos->decrementOrRemoveItem(pos->state().cart.last().localId));
    EXPECT_EQ(ui.confirmationsAsked.size(), 2u);
    EXPECT_EQ(pos->state().cart.size(), 1);

    test::runTask(pos->saveOrder());
    QStringList shown;
    for (const Json& ticket : devices.pos().orders.back()["kitchen_tickets"]) {
        for (const Json& item : ticket["items"]) {
            const KotItem read = KotItem::fromJson(item);
            shown.append(read.name + (read.voidedAt ? u" voided" : u""));
        }
    }
    EXPECT_EQ(shown, QStringList({ "Dosa", "Masala Chai voided" }));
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

    // A portion whose price is unknown is refused: no choice, the entry keeps Full.
    dosa.portions[0].price = std::nullopt;
    pos->setCatalogueSelection({ dosa, dosa.portions[1] });
    ui.notices.clear();
    ui.portions = { QStringLiteral("half") };
    EXPECT_FALSE(test::runTask(pos->openPortionPicker())) << "a refused portion is no choice";
    EXPECT_EQ(ui.notices, QStringList { u"Dosa has no usable price: set its price in Catalogue."_qs });
    EXPECT_EQ(pos->state().entry.portionId, u"full");
    EXPECT_EQ(pos->state().entry.price, u"70.00");

    // Without an item in the entry there is nothing to pick from.
    pos->setEntry(PosEntryForm {});
    ui.portions = { QStringLiteral("half") };
    EXPECT_FALSE(test::runTask(pos->openPortionPicker()));
    EXPECT_EQ(ui.portions.size(), 1u);
}

TEST_F(PosControllerTest, ADishOfUnknownPriceIsRefusedAndNeverReachesTheCart)
{
    for (const test::UnreadablePrice& c : test::unreadablePrices) {
        const CatalogItem thali = CatalogItem::fromJson(test::vegThaliAt(c.price));
        ui.notices.clear();
        ui.items.push_back(PosCatalogueSelection { thali, thali.defaultPortion() });
        test::runTask(pos->openItemPicker());
        EXPECT_EQ(
            ui.notices, QStringList { u"Veg Thali has no usable price: set its price in Catalogue."_qs })
            << c.what;
        EXPECT_EQ(pos->state().entry, PosEntryForm {}) << c.what;
        pos->addItem();
        EXPECT_TRUE(pos->state().cart.isEmpty()) << c.what;
    }
}

} // namespace
} // namespace dovrenta
