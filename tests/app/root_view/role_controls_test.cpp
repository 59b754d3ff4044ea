// The add, edit and delete controls of the screens, as each sample role of the
// sandbox sees them: a control shows only to whoever may open what it leads to
// (or do what it does), so that no click of it ends on the user's home page.
#include "app/feature_screens.h"
#include "core/localization/app_localization_providers.h"
#include "features/customers/data/customers_repository.h"
#include "features/customers/presentation/customer_list_view.h"
#include "features/pos/data/pos_repository.h"
#include "run_task.h"
#include "shared/router/app_router.h"
#include "shared/widgets/action_tile.h"
#include "support/fake_dialogs.h"
#include "support/fake_shell_services.h"
#include "support/loaded_screen.h"
#include "sync_fixture.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace dovrenta {
namespace {

using test::runTask;
using test::waitUntil;

// The sample members of the sandbox, one of each role, by the letter the table below knows them by.
const struct {
    // Looked up in the seenBy strings of the screen table below, so two members must not share a
    // letter.
    char letter;
    const char* role;
    const char* mobileNumber;
} members[] {
    { 'O', "owner", "9847000001" },
    { 'A', "admin", "9847000002" },
    { 'M', "manager", "9847000003" },
    { 'R', "receptionist", "9847000004" },
    { 'W', "waiter", "9847000005" },
    { 'C', "chef", "9847000007" },
    { 'D', "delivery agent", "9847000008" },
};

// An agent and a table the sandbox is expected to hold already: SetUp creates neither, though it
// places an order on tableOne.
const QString anilId = QStringLiteral("3af15aa4-5f66-45a9-88c7-f8624e3b73a0");
const QString tableOne = QStringLiteral("30d81521-8109-41f4-ad9d-1853bfa8c6cb");

// Finds the widget whether it is visible or not, and gives null when there is none. The loaded
// checks need just that: they ask whether the records have been drawn.
QWidget* named(QWidget* screen, const QString& name)
{
    return screen->findChild<QWidget*>(name);
}

// The controls named `name` that the screen shows: a list drawn again
// retires its old rows only later, hidden until then.
template <typename Control = QWidget> QList<Control*> shownNamed(QWidget* screen, const QString& name)
{
    QList<Control*> shown = screen->findChildren<Control*>(name);
    // isVisibleTo asks whether the control would show with the screen shown, so a control under a
    // hidden parent is dropped too.
    shown.removeIf([screen](const Control* control) { return !control->isVisibleTo(screen); });
    return shown;
}

bool shows(QWidget* screen, const QString& name)
{
    return !shownNamed(screen, name).isEmpty();
}

bool tileShows(QWidget* screen, const QString& title)
{
    const QList<ActionTile*> tiles = screen->findChildren<ActionTile*>();
    return std::any_of(tiles.begin(), tiles.end(),
        [&](const ActionTile* tile) { return tile->shownTitle() == title && tile->isVisibleTo(screen); });
}

// Whether a menu button named `menuName` shows and offers `action`.
bool menuOffers(QWidget* screen, const QString& menuName, const QString& action)
{
    // Several rows may share the button name, so one button that offers the action is enough. A
    // button without a menu offers nothing.
    const QList<QToolButton*> buttons = shownNamed<QToolButton>(screen, menuName);
    return std::any_of(buttons.begin(), buttons.end(), [&](const QToolButton* button) {
        const QList<QAction*> actions = button->menu() ? button->menu()->actions() : QList<QAction*>();
        return std::any_of(actions.begin(), actions.end(),
            [&](const QAction* offered) { return offered->text() == action; });
    });
}

// Saves the records the screens need as the owner, then opens screens by path through the router
// and its guard. The test body signs in one member after another on the same fixture, so all of
// them are checked against the same customer, location and order.
class RoleControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.signIn(QString::fromLatin1(members[0].mobileNumber));
        const std::shared_ptr<CustomersRepository> customers
            = f.session.container.read(customersRepositoryProvider);
        customerId
            = runTask(customers->saveCustomer({ .name = u"Anu"_qs, .mobileNumber = u"9847000011"_qs })).id;
        // The customer screen counts as loaded once location_ plus this id is there, and the menu
        // of that row is named after the id too.
        locationId
            = runTask(customers->saveLocation(
                          { .customerId = customerId, .address = u"1 Beach Rd"_qs, .label = u"Home"_qs }))
                  .id;
        // An eat-in order on tableOne, so that the table screen has an order block to wait for and
        // an order to edit.
        runTask(f.session.container.read(posRepositoryProvider)
                    ->createOrder({ .orderType = PosOrderType::eatIn,
                        .items = { PosCartItem { .name = u"Thali"_qs, .unitPrice = 150, .quantity = 1 } },
                        .diningTableId = tableOne }));
    }

    // The screen at `path` as the signed-in member sees it; none when the route guard sends him elsewhere.
    std::unique_ptr<QWidget> open(const QString& path)
    {
        router.goToLocation(path);
        // A refusal shows as a redirect: the router then stands at another path. So the paths of
        // the table have to be written just as the router reports them, or a screen that opens
        // would pass for a refused one.
        if (router.current().location.path != path) {
            return nullptr;
        }
        std::unique_ptr<QWidget> screen(buildFeatureScreen(shell, router.current()));
        screen->resize(1280, 900);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        // EXPECT, because ASSERT cannot be used in a function that returns a value: a failure is
        // recorded and the screen is still handed back.
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        EXPECT_TRUE(test::waitUntilLoaded(screen.get()));
        return screen;
    }

    // The order of declaration matters from here to shell: dialogs goes into the overrides of f,
    // router is guarded over the container of f, and shell takes that container and the router.
    // Members are built from top to bottom and destroyed in reverse.
    std::shared_ptr<test::FakeDialogs> dialogs = std::make_shared<test::FakeDialogs>();
    test::SyncFixture f { { dialogsProvider.overrideWithValue(std::static_pointer_cast<Dialogs>(dialogs)),
        activeTranslationsProvider.overrideWith(
            [](Ref& ref) { return ref.watch(test::testTextsProvider); }) } };
    AppRouter router { test::guardOver(f.session.container) };
    test::FakeShellServices shell { f.session.container, router };
    QString customerId;
    QString locationId;
};

// Seven members visit nine screens. Where a member is turned away, no control of that screen may
// list his letter; where he is let in, the controls that list it must appear and the others must
// be absent.
TEST_F(RoleControlsTest, EachControlShowsOnlyToTheRolesAllowedItsAction)
{
    // A screen, what shows once its records are in, and its controls: each with
    // the letters of the members who see it (of those the screen opens to).
    struct Control {
        const char* name;
        std::function<bool(QWidget*)> shown;
        // For example, "OA" on the delete agent button demands it for owner and admin and forbids
        // it to any other member for whom the screen opens.
        const char* seenBy;
    };
    // Built in the test body, not as a constant at the top, because some paths and checks hold ids
    // that are known only after SetUp.
    const struct {
        QString path;
        // Makes the checks for absence meaningful: without it a control could be missing merely
        // because the records are not in yet. Where it just returns true, the wait in open() is
        // taken as enough.
        std::function<bool(QWidget*)> loaded;
        std::vector<Control> controls;
    } screens[] {
        { u"/admin/customers"_qs,
            [](QWidget* screen) {
                // An empty list counts as loaded too, so the wait also ends where there are no
                // customers to show.
                return screen->findChild<CustomerListView*>()->customers()->rowCount() > 0
                    || shows(screen, u"customersEmpty"_qs);
            },
            {
                { "add customer", [](QWidget* s) { return shows(s, u"customersAdd"_qs); }, "OAR" },
                { "edit pencil of a row",
                    [](QWidget* s) { return s->findChild<CustomerListView*>()->isEditable(); }, "OAR" },
            } },
        { u"/admin/customers/"_qs + customerId,
            [this](QWidget* screen) { return named(screen, u"location_"_qs + locationId) != nullptr; },
            {
                { "edit customer", [](QWidget* s) { return shows(s, u"customerDetailEdit"_qs); }, "OAR" },
                { "add location", [](QWidget* s) { return shows(s, u"customerLocationAdd"_qs); }, "OAR" },
                { "edit location",
                    [this](
                        QWidget* s) { return menuOffers(s, u"locationMenu_"_qs + locationId, u"Edit"_qs); },
                    "OAR" },
                { "delete location",
                    [this](
                        QWidget* s) { return menuOffers(s, u"locationMenu_"_qs + locationId, u"Delete"_qs); },
                    "OAR" },
            } },
        { u"/admin/agents"_qs, [](QWidget* screen) { return named(screen, u"staffCard"_qs) != nullptr; },
            {
                { "add agent", [](QWidget* s) { return shows(s, u"staffAddButton"_qs); }, "OAM" },
                { "edit agent", [](QWidget* s) { return menuOffers(s, u"staffMenu"_qs, u"Edit"_qs); },
                    "OAM" },
                { "delete agent", [](QWidget* s) { return menuOffers(s, u"staffMenu"_qs, u"Delete"_qs); },
                    "OA" },
            } },
        { u"/admin/agents/"_qs + anilId,
            [](QWidget* screen) { return named(screen, u"staffDetailsCard"_qs) != nullptr; },
            {
                { "edit agent", [](QWidget* s) { return shows(s, u"staffEditButton"_qs); }, "OAM" },
                { "delete agent", [](QWidget* s) { return shows(s, u"staffDeleteButton"_qs); }, "OA" },
            } },
        { u"/admin/expenses"_qs, [](QWidget*) { return true; },
            { { "add expense", [](QWidget* s) { return shows(s, u"expenseAddButton"_qs); }, "OAD" } } },
        { u"/admin/catalogue"_qs, [](QWidget*) { return true; },
            {
                { "add item", [](QWidget* s) { return shows(s, u"catalogueAddItem"_qs); }, "OAM" },
                { "add item action", [](QWidget* s) { return shows(s, u"catalogueAddItemAction"_qs); },
                    "OAM" },
            } },
        { u"/admin/tables/"_qs + tableOne,
            [](QWidget* screen) { return named(screen, u"tableOrderBlock"_qs) != nullptr; },
            { { "edit order", [](QWidget* s) { return shows(s, u"editOrder"_qs); }, "OAMR" } } },
        { u"/admin/all-orders"_qs, [](QWidget*) { return true; },
            { { "open the POS", [](QWidget* s) { return shows(s, u"ordersModeAction"_qs); }, "OAMR" } } },
        { u"/admin/dashboard"_qs, [](QWidget*) { return true; },
            { { "orders tile", [](QWidget* s) { return tileShows(s, u"Orders"_qs); }, "OAMR" } } },
    };
    for (const auto& member : members) {
        SCOPED_TRACE(member.role);
        f.signIn(QString::fromLatin1(member.mobileNumber));
        for (const auto& [path, loaded, controls] : screens) {
            SCOPED_TRACE(path.toStdString());
            const std::unique_ptr<QWidget> screen = open(path);
            if (!screen) {
                for (const Control& control : controls) {
                    // The waiter W is not in "OAR": indexOf gives -1 and the check passes. Were D
                    // turned away from the expenses, "OAD" would give 2 and the check would fail.
                    EXPECT_EQ(QByteArray(control.seenBy).indexOf(member.letter), -1)
                        << control.name << ": the screen does not open";
                }
                continue;
            }
            // Not every compiler lets a lambda capture a structured binding, which `loaded` is, so
            // the lambda takes this plain reference.
            const auto& isLoaded = loaded;
            EXPECT_TRUE(waitUntil([&] { return isLoaded(screen.get()); }));
            // A list drawn again after a pull shows its new rows' controls on the
            // next turn of the event loop: a control that is due is waited for.
            for (const Control& control : controls) {
                if (QByteArray(control.seenBy).contains(member.letter)) {
                    EXPECT_TRUE(waitUntil([&] { return control.shown(screen.get()); })) << control.name;
                } else {
                    // Absence cannot be waited for, so it is checked once, after the wait for the
                    // records.
                    EXPECT_FALSE(control.shown(screen.get())) << control.name;
                }
            }
        }
    }
}

} // namespace
} // namespace dovrenta
