// The draft rules, and drafts saved and restored through the POS controller on one device and another.
#include "core/utils/clock.h"
#include "features/auth/data/app_user.h"
#include "features/pos/application/pos_draft_rules.h"
#include "features/pos/data/pos_draft_repository.h"
#include "pos_controller_fixture.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::PosControllerTest;

// Each row gives draftDefaultLabel one state and one time. Names are trimmed and joined with " -
// ", so " Anu " at T3 becomes "Anu - T3". The location counts only for delivery, and the time is
// used only when no name is left, which blank names bring about as well as missing ones.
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
        // The expected label. Seconds are cut off and not rounded: 23:59:59 gives "POS draft
        // 23:59".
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

// Passes one state through draftFromState several times, with the result put back as the active
// draft in between. The active draft is what carries the id, the creation time, the creator and
// the list of editors from one save to the next.
TEST(PosDraftRulesTest, ASavedDraftKeepsItsIdAndCreatorAndGainsEachEditorOnce)
{
    const QDateTime first(QDate(2026, 3, 1), QTime(10, 0));
    const QDateTime later = first.addSecs(600);
    const AppUser fathima { .id = QStringLiteral("u-3"), .name = QStringLiteral("Fathima") };
    const AppUser divya { .id = QStringLiteral("u-4"), .name = QStringLiteral("Divya") };
    // Holds a saved location and a typed address at the same time, so the result shows that
    // usesOneTimeLocation decides between them.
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
    // No draft is active yet, so the id is a new one. Its length is checked here, and its value
    // serves below as the id the second save must keep.
    EXPECT_EQ(saved.id.size(), 36);
    EXPECT_EQ(saved.customerLocationId, std::nullopt); // typed for this order only
    EXPECT_EQ(saved.deliveryAddress, u"Typed road");
    EXPECT_EQ(saved.customerPhone, u"98470 11111");
    EXPECT_EQ(saved.diningTableId, std::nullopt);
    EXPECT_EQ(saved.editorNames, QStringList({ "Fathima" }));

    // From here on draftFromState edits this draft instead of starting another: the id, the
    // creation time and the creator must stay Fathima's, while the update time and the last editor
    // become Divya's.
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
    // With the one-time flag off, the saved location's id is stored again. It is kept for takeaway
    // too, although the address is dropped.
    EXPECT_EQ(again.customerLocationId, u"l-1");
    EXPECT_EQ(again.deliveryAddress, std::nullopt); // an address goes with delivery only
    // Divya now saves a second time. She is in the editor list already, so it stays at two names
    // and does not end in Divya twice.
    state.activeDraft = again;
    EXPECT_EQ(draftFromState(state, QStringLiteral("Anu"), divya, later).editorNames,
        QStringList({ "Fathima", "Divya" }));
    // Without a signed-in user the last editor is cleared; Divya's name must not stand for a save
    // she did not make.
    EXPECT_EQ(
        draftFromState(state, QStringLiteral("Anu"), std::nullopt, later).lastEditedByUserName, std::nullopt);
}

TEST(PosDraftRulesTest, ADraftGivesBackItsCustomerAndLocation)
{
    // Has an address but no location id, as a draft with an address typed for one order does. The
    // location given back therefore needs a made-up id, "draft_location_" followed by the draft's
    // id, here draft_location_d-1.
    const PosDraft typed { .id = QStringLiteral("d-1"),
        .customerId = QStringLiteral("c-1"),
        .customerName = QStringLiteral("Anu"),
        .deliveryAddress = QStringLiteral("Typed road") };
    const std::optional<Customer> customer = draftCustomer(typed);
    ASSERT_TRUE(customer);
    // The draft has no phone number. A null QString equals an empty one, so either passes.
    EXPECT_EQ(customer->mobileNumber, QString());
    ASSERT_EQ(customer->locations.size(), 1);
    EXPECT_EQ(customer->locations[0],
        (CustomerLocation { .id = QStringLiteral("draft_location_d-1"),
            .customerId = QStringLiteral("c-1"),
            .label = QStringLiteral("Draft location"),
            .address = QStringLiteral("Typed road"),
            .isDefault = true }));

    // The copy loses one field at a time. A location id without an address still gives a location,
    // with an empty address; with neither there is no location, and the customer comes back with
    // an empty list.
    PosDraft saved = typed;
    saved.customerLocationId = QStringLiteral("l-9");
    saved.deliveryAddress.reset();
    EXPECT_EQ(draftLocation(saved).value().id, u"l-9");
    EXPECT_EQ(draftLocation(saved).value().address, QString());
    saved.customerLocationId.reset();
    EXPECT_EQ(draftLocation(saved), std::nullopt);
    EXPECT_TRUE(draftCustomer(saved).value().locations.isEmpty());
    // The customer id c-1 is still set here, so this shows that the name decides whether a
    // customer is given back.
    saved.customerName.reset();
    EXPECT_EQ(draftCustomer(saved), std::nullopt);
}

// The customers' locations the POS asked to refresh.
class RecordedCustomerLocations final : public PosCustomerLocations {
public:
    // Finishes without suspending, so the id is recorded as soon as the task runs.
    QCoro::Task<> refreshLocations(QString customerId) override
    {
        refreshed.append(customerId);
        co_return;
    }
    QCoro::Task<std::optional<CustomerLocation>> saveLocation(CustomerLocation) override
    {
        co_return std::nullopt;
    }

    // In call order with repeats kept, so comparing the whole list also checks how often a refresh
    // was asked for.
    QStringList refreshed;
};

TEST_F(PosControllerTest, ADraftIsSavedUnderTheLabelAskedForOrItsCustomerAndTable)
{
    // Fetches the bodies anew on each call, so the same lambda can count the posts after every
    // step.
    const auto draftPosts = [this] { return bodies("POST", QStringLiteral("/pos/drafts")); };
    addLine("Tea", "15", "2");
    EXPECT_FALSE(pos->hasDraftableContent()); // no mode yet
    // This save must not even ask for a label: labelsOffered below has three entries, one for each
    // of the three saves that follow.
    test::runTask(pos->saveDraft());
    pos->setOrderType(PosOrderType::eatIn);
    ASSERT_TRUE(pos->hasDraftableContent());

    // Without a customer or a table the label is asked for; no label, no draft.
    ui.labels = { std::nullopt, QStringLiteral("   "), QStringLiteral("  Corner booth ") };
    // The first answer is no label and the second is only blanks, and both count as a refusal. The
    // third is trimmed from "  Corner booth " to "Corner booth" before it is posted and shown.
    test::runTask(pos->saveDraft());
    test::runTask(pos->saveDraft());
    EXPECT_TRUE(draftPosts().isEmpty());
    EXPECT_FALSE(pos->state().activeDraft);
    test::runTask(pos->saveDraft());
    // Taken from the app's Clock and not from the system time, since the test runs on a fake
    // clock, and turned to local time as the label shows it.
    const QString offered
        = u"POS draft " + Clock::current().now().toLocalTime().toString(QStringLiteral("HH:mm"));
    EXPECT_EQ(ui.labelsOffered, QStringList({ offered, offered, offered }));
    ASSERT_EQ(draftPosts().size(), 1);
    EXPECT_EQ(draftPosts()[0].value("label", ""), "Corner booth");
    EXPECT_EQ(ui.notices, QStringList({ "Draft saved: Corner booth" }));
    // Kept so that the next save can be shown to reuse it.
    const QString id = pos->state().activeDraft.value().id;

    // With a customer and a table it is saved at once, over the same draft,
    // carrying this device's lock session.
    pickTable(table);
    pos->selectCustomer(Customer { .id = QStringLiteral("c-1"), .name = QStringLiteral("Anu") });
    test::runTask(pos->saveDraft());
    // Still the three questions from before: a customer and a table give a label without asking.
    EXPECT_EQ(ui.labelsOffered.size(), 3);
    ASSERT_EQ(draftPosts().size(), 2);
    const Json body = draftPosts()[1];
    EXPECT_EQ(body.value("id", ""), id.toStdString());
    EXPECT_EQ(body.value("label", ""), "Anu - " + table.name.toStdString());
    EXPECT_EQ(body.value("lock_session_id", ""), locks().sessionId.toStdString());
    EXPECT_EQ(body.value("dining_table_id", ""), table.id.toStdString());
    // Two posts but one draft on the service, because the second carried the id of the first and
    // replaced it.
    EXPECT_EQ(devices.pos().drafts.size(), 1u);
    EXPECT_EQ(ui.notices.last(), u"Draft saved: Anu - " + table.name);
    EXPECT_EQ(pos->state().activeDraft.value().label, u"Anu - " + table.name);

    // A takeaway draft goes without a lock session.
    pos->setOrderType(PosOrderType::takeaway);
    test::runTask(pos->saveDraft());
    EXPECT_FALSE(draftPosts().value(2).contains("lock_session_id"));
}

// The device holds one table and has a line in its cart when it tries to restore a draft for
// another table, which someone else has locked. The cart, the table and the missing active draft
// must all be as they were.
TEST_F(PosControllerTest, RestoringAnEatInDraftWhoseTableIsHeldElsewhereNamesTheOwnerAndChangesNothing)
{
    pos->setOrderType(PosOrderType::eatIn);
    pickTable(otherTable);
    addLine("Tea", "15", "1");
    // Puts the lock straight into the service's map, with no second controller needed. The
    // heartbeat is the clock's present time, so that the lock counts as live.
    devices.pos().locks.insert(table.id,
        Json { { "id", "lock-ravi" }, { "dining_table_id", table.id.toStdString() },
            { "locked_by_name", "Ravi" }, { "locked_by_employee_code", "017" }, { "session_id", "pos-1-abc" },
            { "last_heartbeat_at",
                Clock::current().now().toUTC().toString(Qt::ISODateWithMs).toStdString() } });
    // A copy, to compare with the state after the attempt.
    const QList<PosCartItem> cart = pos->state().cart;

    ui.drafts.push_back(PosDraft { .id = QStringLiteral("d-1"),
        .label = QStringLiteral("T3 starters"),
        .orderType = PosOrderType::eatIn,
        .diningAreaId = area.id,
        .diningTableId = table.id,
        .items = { PosCartItem { .localId = QStringLiteral("line_1"), .name = QStringLiteral("Dosa") } } });
    test::runTask(pos->openDrafts());

    // The employee code is stored as "017" and shown with the prefix, as EMP-017.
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
    // The controller is replaced before a mode, a table or a line is set, so nothing chosen is
    // lost. The test keeps its own shared pointer to the recorder and reads it after the restore.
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
    // The ids are chosen to be awkward: one blank between two that are set, with a gap in the
    // numbers. The delivery address comes without a location id, so it must return as a one-time
    // location.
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
    // The blank id in second place becomes line_2, and the others keep theirs. The next number
    // follows the highest one in use, 7, and not the count of three lines: 8 cannot clash with a
    // restored line, while 4 to 7 would reach line_7.
    EXPECT_EQ(ids, QStringList({ "line_3", "line_2", "line_7" }));
    EXPECT_EQ(s.nextLineId, 8);
    EXPECT_EQ(s.orderType, PosOrderType::delivery);
    EXPECT_EQ(s.customer.value().name, u"Anu");
    EXPECT_TRUE(s.usesOneTimeLocation);
    EXPECT_EQ(s.oneTime, PosDeliveryPoint { .address = QStringLiteral("12 MG Road") });
    // The typed address also comes back as a location made from the draft, besides filling
    // oneTime.
    EXPECT_EQ(s.savedLocation.value().id, u"draft_location_d-7");
    // A delivery order has no table, so the eat-in table chosen before must leave the state, and
    // its lock must be given back below.
    EXPECT_FALSE(s.table);
    EXPECT_FALSE(s.area);
    EXPECT_EQ(s.activeDraft, draft);
    EXPECT_EQ(ui.notices, QStringList({ "Draft restored: Anu's parcel" }));
    EXPECT_EQ(customerLocations->refreshed, QStringList({ "c-1" }));
    // The unlock may still be under way when restoreDraft has ended, so the test waits for the
    // request before it looks at the lock.
    devices.f.settle(
        [this] { return devices.f.requestCount(u"POST /pos/tables/" + otherTable.id + u"/unlock") == 1; });
    EXPECT_FALSE(locks().ownedTableId);

    // Saving it again proposes the customer and the draft's location.
    test::runTask(pos->saveDraft());
    // The old label "Anu's parcel" is not reused. The new one is built from the customer and, as
    // this is a delivery, from the label that a draft's typed address is given.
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
    // Drops the notices of the order just saved, so that the check for none below speaks of the
    // restore alone.
    ui.notices.clear();

    ui.drafts.push_back(PosDraft { .id = QStringLiteral("d-1"),
        .label = QStringLiteral("Takeaway"),
        .orderType = PosOrderType::takeaway,
        .items = { PosCartItem { .name = QStringLiteral("Dosa") } } });
    test::runTask(pos->openDrafts());
    // The queued draft was taken, so the restore was turned down after a draft had been picked and
    // not because nobody was asked.
    EXPECT_TRUE(ui.drafts.empty());
    EXPECT_EQ(pos->state().cart, cart);
    EXPECT_EQ(pos->state().orderType, PosOrderType::eatIn);
    EXPECT_TRUE(pos->state().readonlyBill);
    EXPECT_FALSE(pos->state().activeDraft);
    EXPECT_TRUE(ui.notices.isEmpty());
    // The cart has a line and a mode is set, so it is the bill under review that rules a draft
    // out.
    EXPECT_FALSE(pos->hasDraftableContent());

    // Once the bill is discarded the draft comes back as an order of its own:
    // the order sent before is not overwritten with it.
    const QString sent = pos->state().currentOrder.value().id;
    test::runTask(pos->discardReadonlyBill());
    // Unlike the draft above, this one has a customer, a price and a quantity, because it is going
    // to be sent.
    test::runTask(pos->restoreDraft(PosDraft { .id = QStringLiteral("d-1"),
        .label = QStringLiteral("Takeaway"),
        .orderType = PosOrderType::takeaway,
        .customerId = QStringLiteral("c-1"),
        .customerName = QStringLiteral("Anu"),
        .items = { PosCartItem { .name = QStringLiteral("Dosa"), .unitPrice = 60, .quantity = 1 } } }));
    test::runTask(pos->saveOrder());
    // One post for the eat-in order and one for the restored draft. A PATCH to the first id would
    // mean that the draft had overwritten that order.
    EXPECT_EQ(devices.f.requestCount(QStringLiteral("POST /pos/orders")), 2);
    EXPECT_EQ(devices.f.requestCount(u"PATCH /pos/orders/" + sent), 0);
    EXPECT_NE(pos->state().currentOrder.value().id, sent);
}

// The manager and the receptionist, each at the POS of a device of their own.
class PosTwoCashiersTest : public PosControllerTest {
protected:
    // The number picks who signs in on the first device. The inherited pos stays the manager's
    // controller on the second.
    PosTwoCashiersTest()
        : PosControllerTest(QStringLiteral("9847000004"))
    { }
};

// Follows one draft from the manager's cart through the service into the receptionist's local
// database, then into a controller there, and on to an order. The table's lock has to change hands
// on the way.
TEST_F(PosTwoCashiersTest, ADraftSavedOnOneDeviceIsRestoredAndSentOnAnother)
{
    startEatIn();
    pos->selectCustomer(Customer { .id = QStringLiteral("c-1"), .name = QStringLiteral("Anu") });
    addLine("Tea", "15", "2", "1");
    addLine("Dosa", "60", "1");
    test::runTask(pos->saveDraft());
    // The draft and the cart are copied out here, because the controller that holds them is
    // destroyed two lines below.
    const PosDraft saved = pos->state().activeDraft.value();
    const QList<PosCartItem> cart = pos->state().cart;
    pos.reset(); // the manager leaves the POS and gives the table back

    // The receptionist's device pulls the restaurant's drafts into its own database.
    ProviderContainer& other = devices.first();
    test::runTask(other.read(posDraftRepositoryProvider)->refreshRemoteDrafts());
    // Empty until the stream first delivers, which tells "nothing yet" from "no drafts".
    std::optional<QList<PosDraft>> listed;
    // Declared after listed, which its callback writes to by reference, so the subscription is
    // destroyed first.
    const StreamSubscription watching
        = other.read(posDraftRepositoryProvider)
              ->watchDrafts()
              .listen([&listed](const QList<PosDraft>& drafts) { listed = drafts; });
    devices.f.settle([&listed] { return listed.has_value(); });
    ASSERT_EQ(listed->size(), 1);
    EXPECT_EQ(listed->front().editorNames, QStringList({ "Fathima Rahman" }));

    test::ScriptedPosInteractions desk;
    // Awaited before the controller is built, so that the restore does not start while this data
    // is still loading.
    test::runTask(other.future(posBootstrapProvider));
    PosController receptionist(other, desk, {});
    desk.drafts.push_back(listed->front());
    test::runTask(receptionist.openDrafts());

    const PosState& s = receptionist.state();
    EXPECT_EQ(desk.notices, QStringList({ "Draft restored: " + saved.label }));
    EXPECT_EQ(s.cart, cart);
    // The highest line number in the restored cart is 2, so the next line is 3.
    EXPECT_EQ(s.nextLineId, 3);
    EXPECT_EQ(s.table.value().id, table.id);
    EXPECT_EQ(s.area.value().id, area.id);
    EXPECT_EQ(s.customer.value().name, u"Anu");
    EXPECT_EQ(s.activeDraft.value().id, saved.id);
    // The restore took the lock for this device, which it could do because the manager's
    // controller had given the table back.
    EXPECT_EQ(other.read(posTableLockControllerProvider).ownedTableId, table.id);

    // Sending it deletes the draft on the service, under the receptionist's lock.
    test::runTask(receptionist.saveOrder());
    EXPECT_FALSE(receptionist.state().activeDraft);
    const QList<Json> deletes = bodies("DELETE", u"/pos/drafts/" + saved.id);
    ASSERT_EQ(deletes.size(), 1);
    // The session id is read from the receptionist's container, so a delete sent with the
    // manager's session would fail here.
    EXPECT_EQ(deletes[0].value("lock_session_id", ""),
        other.read(posTableLockControllerProvider).sessionId.toStdString());
    EXPECT_TRUE(devices.pos().drafts.empty());
}

} // namespace
} // namespace dovrenta
