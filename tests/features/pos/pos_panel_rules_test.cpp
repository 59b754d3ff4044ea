// The rules the POS cart panel and bill actions card draw by.
#include "features/pos/application/pos_controller.h"
#include "features/pos/application/pos_panel_rules.h"
#include "features/pos/application/pos_screen_view.h"
#include "pos_bill_samples.h"

#include <gtest/gtest.h>

#include <limits>

#include <functional>

namespace dovrenta {
namespace {

PosCartItem line(const char* id, const char* name, double price, qint64 quantity)
{
    return { .localId = QString::fromLatin1(id),
        .name = QString::fromLatin1(name),
        .unitPrice = price,
        .quantity = quantity };
}

using test::sampleBill;

PosScreenView everyPermission()
{
    PosScreenView view;
    view.permissions = { .createBills = true,
        .discardBills = true,
        .settleBills = true,
        .markTableForCleaning = true,
        .freeTable = true };
    return view;
}

TEST(PosPanelRulesTest, LinesGroupByNameIgnoringCaseInTheOrderOfTheirFirstLine)
{
    const QList<CartItemGroup> groups = groupCartItems({ line("line_1", "Tea", 15, 2),
        line("line_2", "Coffee", 20, 1), line("line_3", "tea", 20, 1), line("line_4", "Tea ", 10, 1) });
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].name, u"Tea");
    ASSERT_EQ(groups[0].items.size(), 2);
    EXPECT_EQ(groups[0].items[0].localId, u"line_1");
    EXPECT_EQ(groups[0].items[1].localId, u"line_3");
    EXPECT_EQ(groups[0].totalPaise(), 5000);
    EXPECT_EQ(groups[1].name, u"Coffee");
    EXPECT_EQ(groups[2].name, u"Tea ");
    EXPECT_TRUE(groupCartItems({}).isEmpty());

    PosCartItem divided = line("line_9", "Naan", 12.5, 3);
    divided.divisionCount = 4;
    EXPECT_EQ(cartLineTotalPaise(divided), 3750) << "a division never changes a total";
}

TEST(PosPanelRulesTest, ATypedDivideCountIgnoresZeroAndReadsOtherTextAsOne)
{
    const struct {
        const char* typed;
        std::optional<qint64> sent;
    } cases[]
        = { { "0", std::nullopt }, { "00", std::nullopt }, { "", 1 }, { "x", 1 }, { "4", 4 }, { " 3 ", 3 } };
    for (const auto& c : cases) {
        EXPECT_EQ(typedDivisionCount(QString::fromLatin1(c.typed)), c.sent) << c.typed;
    }
}

TEST(PosPanelRulesTest, LineControlsFollowTheLocksAndThePreparedState)
{
    PosCartItem fresh = line("line_1", "Tea", 15, 1);
    PosCartItem prepared = line("line_2", "Tea", 15, 1);
    prepared.status = QStringLiteral("prepared");
    PosCartItem noted = fresh;
    noted.notes = QStringLiteral("less sugar");
    const QSet<QString> confirmed { QStringLiteral("line_2") };
    const struct {
        const char* what;
        PosCartItem line;
        bool entryLocked;
        bool lockedByOther;
        QSet<QString> unlocked;
        PosCartLineRules rules;
    } cases[] = {
        { "open line", fresh, false, false, {}, { true, true, true, true, false } },
        { "with notes", noted, false, false, {}, { true, true, true, true, true } },
        { "bill under review", fresh, true, false, {}, { false, true, false, true, false } },
        { "held elsewhere", noted, true, true, {}, { false, true, false, false, true } },
        { "prepared", prepared, false, false, {}, { true, false, false, true, false } },
        { "prepared, confirmed", prepared, false, false, confirmed, { true, true, false, true, false } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cartLineRules(c.line, c.entryLocked, c.lockedByOther, c.unlocked), c.rules) << c.what;
    }
}

TEST(PosPanelRulesTest, ThePortionFieldOpensOnlyForAnItemWithSeveralPortions)
{
    PosEntryForm entry;
    PosPortionField field = portionField(entry, false);
    EXPECT_FALSE(field.enabled);
    EXPECT_EQ(field.hintKey, u"pos.item.portion.select_item_first");

    CatalogItem tea;
    tea.id = QStringLiteral("tea");
    tea.portions = { { .id = QStringLiteral("cup"), .name = QStringLiteral("Cup"), .price = 15 } };
    entry.catalogItem = tea;
    entry.portionId = QStringLiteral("cup");
    field = portionField(entry, false);
    EXPECT_FALSE(field.enabled);
    ASSERT_TRUE(field.selected);
    EXPECT_EQ(field.selected->name, u"Cup");

    tea.portions.append({ .id = QStringLiteral("pot"), .name = QStringLiteral("Pot"), .price = 60 });
    entry.catalogItem = tea;
    entry.portionId.reset();
    field = portionField(entry, false);
    EXPECT_TRUE(field.enabled);
    EXPECT_FALSE(field.selected);
    EXPECT_EQ(field.hintKey, u"pos.item.select_portion");
    EXPECT_FALSE(portionField(entry, true).enabled) << "locked entry";
}

TEST(PosPanelRulesTest, PayTargetsTheFirstPayableOfReviewLastAndTableBills)
{
    const PosBill settled = sampleBill("B-1", 0);
    const PosBill discarded = sampleBill("B-2", 0, "discarded");
    const PosBill owing = sampleBill("B-3", 50);
    const PosBill owingToo = sampleBill("B-4", 20);
    // Its balance could not be read: no Pay, yet not settled either.
    const PosBill unknown = sampleBill("B-5", std::numeric_limits<double>::quiet_NaN());
    const struct {
        const char* what;
        std::optional<PosBill> review;
        std::optional<PosBill> last;
        QList<PosBill> table;
        std::optional<PosBill> target;
    } cases[] = {
        { "review", owing, owingToo, { owingToo }, owing },
        { "last", settled, owingToo, { owing }, owingToo },
        { "older table bill", std::nullopt, settled, { settled, owing, owingToo }, owing },
        { "none", std::nullopt, std::nullopt, { discarded, settled }, std::nullopt },
        { "money unknown", unknown, unknown, { unknown, settled }, std::nullopt },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(payTarget(c.review, c.last, c.table), c.target) << c.what;
    }
    EXPECT_FALSE(hasUnsettledBills({ discarded, settled }));
    EXPECT_TRUE(hasUnsettledBills({ settled, owing }));
    EXPECT_TRUE(hasUnsettledBills({ settled, unknown }));
}

TEST(PosPanelRulesTest, TableStatusButtonsFollowStatusCleaningRuleAndPermissions)
{
    const struct {
        const char* status;
        bool cleaning;
        bool needsCleaning;
        bool openTable;
    } cases[] = {
        { "free", true, false, false },
        { "free", false, false, false },
        { "occupied", true, true, false },
        { "billed", true, true, false },
        { "occupied", false, false, true },
        { "billed", false, false, true },
        { "needs_cleaning", true, false, true },
        { "needs_cleaning", false, false, true },
    };
    for (const auto& c : cases) {
        PosState state;
        state.table = DiningTable { .id = QStringLiteral("t1"), .status = QString::fromLatin1(c.status) };
        state.tableBills = { sampleBill("B-1", 0), sampleBill("B-2", 0, "discarded") };
        PosScreenView view = everyPermission();
        view.requireTableCleaning = c.cleaning;
        const PosBillCardRules rules = billCardRules(state, view);
        EXPECT_EQ(rules.showsNeedsCleaning, c.needsCleaning) << c.status << c.cleaning;
        EXPECT_EQ(rules.showsOpenTable, c.openTable) << c.status << c.cleaning;
        EXPECT_TRUE(rules.tableStatusEnabled) << "no payable bill";

        view.permissions = {};
        const PosBillCardRules withoutRights = billCardRules(state, view);
        EXPECT_FALSE(withoutRights.showsNeedsCleaning || withoutRights.showsOpenTable) << c.status;
    }
    PosState takeaway;
    takeaway.tableBills = { sampleBill("B-1", 10) };
    const PosBillCardRules noTable = billCardRules(takeaway, everyPermission());
    EXPECT_FALSE(noTable.showsNeedsCleaning || noTable.showsOpenTable);
    EXPECT_FALSE(noTable.tableStatusEnabled) << "a payable bill on the table";
}

TEST(PosPanelRulesTest, TheCardsButtonsFollowCartBillsLocksAndPermissions)
{
    PosState empty;
    const PosBillCardRules none = billCardRules(empty, everyPermission());
    EXPECT_FALSE(none.kotEnabled);
    EXPECT_FALSE(none.payEnabled);
    EXPECT_EQ(none.subtotalPaise, 0);
    EXPECT_EQ(none.estimatedTotalPaise, 0);

    PosState sent;
    sent.cart = { line("line_1", "Tea", 50, 2) };
    sent.currentOrder = PosOrder { .grandTotal = 118 };
    sent.editingOrder = PosOrder {};
    sent.tableBills = { sampleBill("B-1", 118) };
    PosScreenView view = everyPermission();
    view.bootstrap.taxProfiles = { TaxProfile { .id = QStringLiteral("gst-5"), .rate = 5 } };
    PosBillCardRules rules = billCardRules(sent, view);
    EXPECT_EQ(rules.subtotalPaise, 10000);
    EXPECT_EQ(rules.estimatedTotalPaise, 10500);
    EXPECT_TRUE(rules.updatesOrder);
    EXPECT_TRUE(rules.kotEnabled);
    EXPECT_TRUE(rules.payEnabled);
    EXPECT_EQ(rules.lockNotice, PosBillCardRules::LockNotice::none);

    view.lockedByOther = true;
    rules = billCardRules(sent, view);
    EXPECT_EQ(rules.lockNotice, PosBillCardRules::LockNotice::lockedElsewhere);
    EXPECT_FALSE(rules.kotEnabled);
    EXPECT_TRUE(rules.payEnabled) << "a payable bill stays payable";
    view.lockedByOther = false;
    view.lockSyncPending = true;
    EXPECT_EQ(billCardRules(sent, view).lockNotice, PosBillCardRules::LockNotice::syncPending);

    view = everyPermission();
    view.permissions.settleBills = false;
    EXPECT_FALSE(billCardRules(sent, view).payEnabled);

    PosState busy = sent;
    busy.busy = true;
    rules = billCardRules(busy, everyPermission());
    EXPECT_FALSE(rules.kotEnabled || rules.payEnabled || rules.openShiftEnabled);
}

TEST(PosPanelRulesTest, TheEstimatedTotalIsWhatTheCartsBillWillTotal)
{
    const struct {
        const char* what;
        QList<PosCartItem> cart;
        std::optional<double> taxRate; // none: the POS has no tax profile
        std::optional<PosOrder> savedOrder;
        std::optional<PosBill> underReview;
        std::optional<qint64> estimated;
    } cases[] = {
        { "before the KOT", { line("line_1", "Thali", 130, 2) }, 5, std::nullopt, std::nullopt, 27300 },
        { "editing a saved order of an older total",
            { line("line_1", "Chai", 20, 6), line("line_2", "Gobi", 110, 3) }, 5,
            PosOrder { .grandTotal = 441 }, std::nullopt, 47300 },
        { "rounded down", { line("line_1", "Dosa", 49, 3) }, 5, std::nullopt, std::nullopt, 15400 },
        { "without a tax profile", { line("line_1", "Thali", 130, 2) }, std::nullopt, std::nullopt,
            std::nullopt, 26000 },
        { "a bill under review", { line("line_1", "Thali", 130, 2) }, 5, std::nullopt,
            sampleBill("B-1", 0, "final", 273), 27300 },
        { "a line whose price could not be read",
            { line("line_1", "Thali", 130, 2),
                line("line_2", "Chai", std::numeric_limits<double>::quiet_NaN(), 1) },
            5, std::nullopt, std::nullopt, std::nullopt },
        { "a bill under review whose total did not come", { line("line_1", "Thali", 130, 2) }, 5,
            std::nullopt, sampleBill("B-1", std::numeric_limits<double>::quiet_NaN()), std::nullopt },
    };
    for (const auto& c : cases) {
        PosState state;
        state.cart = c.cart;
        state.currentOrder = c.savedOrder;
        state.editingOrder = c.savedOrder;
        state.readonlyBill = c.underReview;
        PosScreenView view = everyPermission();
        if (c.taxRate) {
            view.bootstrap.taxProfiles = { TaxProfile { .id = QStringLiteral("gst"), .rate = *c.taxRate } };
        }
        EXPECT_EQ(billCardRules(state, view).estimatedTotalPaise, c.estimated) << c.what;
    }
}

TEST(PosPanelRulesTest, PayBillsTheOrderFirstOnlyWhenItHasNoBillLeftAndTheCartIsWhatWasSent)
{
    const auto ofOrder = [](PosBill bill) {
        bill.order = PosOrder { .id = QStringLiteral("o-1") };
        return bill;
    };
    PosState discarded;
    discarded.cart = { line("line_1", "Tea", 15, 2) };
    discarded.sentCart = discarded.cart;
    discarded.currentOrder = PosOrder { .id = QStringLiteral("o-1") };
    discarded.tableBills = { ofOrder(sampleBill("B-1", 32, "discarded")), sampleBill("B-9", 0, "final", 50) };

    // Unsent lines are no bill to pay yet: Pay sends them first (paySendsCartFirst).
    const struct {
        const char* name;
        std::function<void(PosState&)> change;
        bool bills;
        bool pays;
    } cases[] = {
        { "after a discard", [](PosState&) {}, true, true },
        { "unsent lines", [](PosState& s) { s.cart.append(line("line_2", "Coffee", 20, 1)); }, false, true },
        { "a settled bill of the order",
            [&ofOrder](PosState& s) { s.tableBills.append(ofOrder(sampleBill("B-2", 0, "final", 32))); },
            false, false },
        { "a bill under review", [](PosState& s) { s.readonlyBill = sampleBill("B-2", 0, "final", 32); },
            false, false },
        { "no order", [](PosState& s) { s.currentOrder.reset(); }, false, false },
    };
    for (const auto& c : cases) {
        PosState state = discarded;
        c.change(state);
        EXPECT_EQ(billsOrderBeforePay(state), c.bills) << c.name;
        EXPECT_EQ(billCardRules(state, everyPermission()).payEnabled, c.pays) << c.name;
    }
    PosScreenView view = everyPermission();
    view.permissions.createBills = false;
    EXPECT_FALSE(billCardRules(discarded, view).payEnabled);
}

// Payments on the bill whose answer did not come hold Pay back and show the
// notice with "Check again", whichever bill Pay would take; another bill's do not.
TEST(PosPanelRulesTest, ABillWhosePaymentsWaitForTheirAnswerTakesNoOtherPayment)
{
    PosState state;
    state.readonlyBill = sampleBill("B-7", 315);
    state.tableBills = { sampleBill("B-7", 315), sampleBill("B-6", 50) };
    ASSERT_TRUE(billCardRules(state, everyPermission()).payEnabled);

    const UnansweredPayment waiting { u"B-7"_qs, "key-1",
        Json { { "payments", Json::array({ Json { { "payment_type", "upi" }, { "amount", 63.0 } } }) } } };
    state.unansweredPayments = { waiting };
    PosBillCardRules rules = billCardRules(state, everyPermission());
    EXPECT_FALSE(rules.payEnabled);
    EXPECT_EQ(rules.unanswered, waiting);
    EXPECT_EQ(rules.unansweredBillNumber, u"B-7");
    EXPECT_TRUE(rules.checkAgainEnabled);
    EXPECT_TRUE(hasUnansweredPayment(state, u"B-7"_qs));
    EXPECT_FALSE(hasUnansweredPayment(state, u"B-6"_qs));

    state.busy = true;
    EXPECT_FALSE(billCardRules(state, everyPermission()).checkAgainEnabled);
    state.busy = false;
    state.readonlyBill.reset();
    state.tableBills = { sampleBill("B-6", 50), sampleBill("B-7", 315) };
    EXPECT_TRUE(billCardRules(state, everyPermission()).payEnabled)
        << "Pay takes B-6, whose payments are known";
}

TEST(PosPanelRulesTest, TheReviewCardFollowsTheBillAndThePermissions)
{
    const auto review = [](PosBill reviewed, const char* phone) {
        PosState state;
        reviewed.publicUrl = QStringLiteral("https://x.test/b/1");
        reviewed.order = PosOrder { .customerPhone = QString::fromLatin1(phone) };
        state.readonlyBill = reviewed;
        state.cart = { line("line_1", "Tea", 15, 1) };
        return state;
    };
    PosBillCardRules rules = billCardRules(review(sampleBill("B-1", 100), "9847012345"), everyPermission());
    EXPECT_TRUE(rules.discardEnabled);
    EXPECT_TRUE(rules.newBillEnabled);
    EXPECT_TRUE(rules.showsUpiQr);
    EXPECT_EQ(rules.whatsAppPhone, u"919847012345");
    EXPECT_FALSE(rules.kotEnabled) << "a bill under review";

    rules = billCardRules(review(sampleBill("B-1", 40, "generated", 60), "984701234"), everyPermission());
    EXPECT_FALSE(rules.discardEnabled) << "something is paid";
    EXPECT_FALSE(rules.whatsAppPhone) << "nine digits";

    PosState withoutAddress = review(sampleBill("B-1", 0, "discarded"), "9847012345");
    withoutAddress.readonlyBill->publicUrl.reset();
    rules = billCardRules(withoutAddress, {});
    EXPECT_FALSE(rules.whatsAppPhone);
    EXPECT_FALSE(rules.showsUpiQr);
    EXPECT_FALSE(rules.discardEnabled || rules.newBillEnabled) << "no permissions";
}

TEST(PosPanelRulesTest, BillTilesLockOlderSettledBillsAndShowNoDueOnADiscardedOne)
{
    const struct {
        const char* what;
        PosBill bill;
        qsizetype index;
        PosBillTileRules rules;
    } cases[] = {
        { "latest settled", sampleBill("B-3", 0), 0, { true, true, true, false, true } },
        { "older settled", sampleBill("B-2", 0), 1, { false, false, true, false, true } },
        { "older owing", sampleBill("B-1", 30), 2, { false, true, false, true, true } },
        { "discarded", sampleBill("B-0", 252, "discarded"), 1, { false, true, false, false, false } },
        { "first and discarded", sampleBill("B-0", 252, "discarded"), 0,
            { false, true, false, false, false } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(billTileRules(c.bill, c.index, false, true), c.rules) << c.what;
    }
    EXPECT_FALSE(billTileRules(sampleBill("B-1", 30), 0, true, true).settleEnabled) << "busy";
    EXPECT_FALSE(billTileRules(sampleBill("B-1", 30), 0, false, false).settleEnabled) << "no permission";

    EXPECT_EQ(printButtonText(std::nullopt).englishText(), u"Print receipt");
    EXPECT_EQ(printButtonText(ReceiptPrintSize::mm80).englishText(), u"Print 80mm");
}

} // namespace
} // namespace dovrenta
