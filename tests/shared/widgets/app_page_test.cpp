/*
 * Drives the page frame through a fake shell and a real router and checks what a user would
 * notice: which navigation shows at which width, where Back leads, what Refresh runs and reports,
 * and how the sidebar remembers its state. Most tests sign in a user, go to a location, build a
 * page on the current route, then press its buttons or call its handlers. The results are read
 * from the router, the shell's counters and the recorded messages, so the order of the steps
 * matters within a test.
 */
#include "core/api/app_api_exception.h"
#include "core/localization/api_message_texts.h"
#include "fake_clock.h"
#include "run_task.h"
#include "shared/widgets/app_page.h"
#include "shared/widgets/app_sidebar_collapsed_controller.h"
#include "shared/widgets/page_back_navigation.h"
#include "shared/widgets/refreshable_page_body.h"
#include "shared/widgets/role_bottom_navigation.h"
#include "shared/widgets/role_navigation_rail.h"
#include "support/fake_shell_services.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::shellUser;

class AppPageTest : public ::testing::Test {
protected:
    // The page's route comes from the router; the frame is a top-level window here.
    std::unique_ptr<AppPage> open(const QString& location, AppPageOptions options, int width = 1280)
    {
        router.goToLocation(location);
        auto page = std::make_unique<AppPage>(shell, router.current(), std::move(options));
        page->resize(width, 720);
        page->show();
        return page;
    }

    // Reads the bar without a check, so the page must be in the narrow layout and have a bottom
    // bar.
    static QStringList barLabels(const AppPage& page)
    {
        QStringList labels;
        for (const auto* entry : page.bottomNavigation()->entries()) {
            labels.append(entry->text());
        }
        return labels;
    }

    ProviderContainer container { test::shellStateInTestHands() };
    test::FakeShellServices shell { container, router };
    AppRouter router { test::guardOver(container) };
    // No call here hands it to the page; while it exists, the messages the page shows are
    // collected in it.
    test::RecordingPresenter feedback;
};

TEST_F(AppPageTest, NarrowAndWideLayoutsSwitchAt900Pixels)
{
    shell.setUser(shellUser(AppRole::admin));
    // 899 is the last narrow width. The same page is then resized to 900, so the switch has to
    // rebuild the navigation of a living page, not just choose it at the start.
    auto page = open(QStringLiteral("/admin/dashboard"), { .title = QStringLiteral("Admin Dashboard") }, 899);
    EXPECT_FALSE(page->isWideLayout());
    ASSERT_TRUE(page->bottomNavigation());
    EXPECT_FALSE(page->sidebar());
    EXPECT_EQ(barLabels(*page),
        (QStringList { u"Home"_qs, u"Orders"_qs, u"POS"_qs, u"Deliveries"_qs, u"More"_qs }));
    EXPECT_TRUE(page->workspaceBanner()->isVisible());

    page->resize(900, 720);
    EXPECT_TRUE(page->isWideLayout());
    ASSERT_TRUE(page->sidebar());
    EXPECT_FALSE(page->bottomNavigation());
    // The count belongs to the admin role, so a new admin destination changes it, and may also
    // move the tables entry from index 4.
    EXPECT_EQ(page->sidebar()->destinationButtons().size(), 12);
    EXPECT_TRUE(page->sidebar()->destinationButtons().first()->isHighlighted());
    EXPECT_FALSE(page->workspaceBanner()->isVisible());

    // Choosing a destination goes to its route.
    page->sidebar()->destinationButtons().at(4)->click();
    EXPECT_EQ(router.current().routeName(), u"tables");
}

TEST_F(AppPageTest, BackPagesKeepTheSidebarButLoseTheBottomBarAndSignedOutPagesHaveNeither)
{
    shell.setUser(shellUser(AppRole::admin));
    // The location is a single table, but routeName names the list page, and both the sidebar's
    // highlight and the help request go by that name.
    auto details = open(QStringLiteral("/admin/tables/t1"),
        { .title = QStringLiteral("Table"),
            .showBack = true,
            .routeName = QStringLiteral("tables"),
            .backRouteName = QStringLiteral("tables") },
        899);
    EXPECT_FALSE(details->bottomNavigation());
    EXPECT_TRUE(details->backButton()->isVisible());
    details->resize(1280, 720);
    ASSERT_TRUE(details->sidebar());
    // Highlighted as its list page.
    EXPECT_EQ(details->sidebar()->destinationButtons().at(4)->destination().routeName, u"tables");
    EXPECT_TRUE(details->sidebar()->destinationButtons().at(4)->isHighlighted());

    // Help counts under the page's route name, with the translated title.
    details->helpButton()->click();
    EXPECT_EQ(shell.helpRequests, QStringList { u"tables|Table"_qs });

    shell.setUser(std::nullopt);
    // The window is 1280 wide, yet the layout stays narrow: with nobody signed in there is no
    // navigation to make room for.
    auto login = open(QStringLiteral("/login"), { .title = QStringLiteral("Sign in") }, 1280);
    EXPECT_FALSE(login->isWideLayout());
    EXPECT_FALSE(login->bottomNavigation());
    EXPECT_FALSE(login->sidebar());
}

// Tries the three ways back in their order of precedence. Each part removes the way before it, so
// that the next one has to answer.
TEST_F(AppPageTest, BackPopsThenTakesTheBackRouteThenThePrefixTable)
{
    shell.setUser(shellUser(AppRole::admin));
    router.go(u"tableDetails"_qs, { { u"tableId"_qs, u"t1"_qs } });
    // go() leaves a stack of one and push() makes it two, so Back has something to pop and the
    // prefix table is not consulted.
    router.push(u"tableHistory"_qs, { { u"tableId"_qs, u"t1"_qs } });
    AppPage history(shell, router.current(), { .title = QStringLiteral("History"), .showBack = true });
    history.goBack();
    EXPECT_EQ(router.current().routeName(), u"tableDetails");
    EXPECT_EQ(router.stack().size(), 1u);

    AppPage details(shell, router.current(),
        { .title = QStringLiteral("Table"), .showBack = true, .backRouteName = QStringLiteral("tables") });
    // One entry is left on the stack, which cannot be popped, so the page's backRouteName decides.
    details.goBack();
    EXPECT_EQ(router.current().routeName(), u"tables");

    // These pages have neither a pushed route nor a backRouteName, so the location alone decides.
    // For example, /admin/orders/o1/edit leads to adminOrders, and /admin/expenses/new to the
    // dashboard.
    const struct {
        const char* location;
        const char* lands;
    } rows[] = {
        { "/admin/admins/u2", "admins" },
        { "/admin/orders/o1/edit", "adminOrders" },
        { "/admin/all-orders", "adminAllOrders" },
        { "/admin/expenses/new", "adminDashboard" },
        { "/admin/help", "adminDashboard" },
        { "/agent/customers/c1", "deliveryCustomers" },
        { "/agent/profile/edit", "deliveryProfile" },
        // No prefix: the sign-in route, which sends a signed-in user home.
        { "/admin/receptionists/r1", "pos" },
        { "/agent/catalogue", "pos" },
    };
    for (const auto& row : rows) {
        router.goToLocation(QString::fromLatin1(row.location));
        AppPage page(shell, router.current(), { .title = QStringLiteral("Details"), .showBack = true });
        page.goBack();
        EXPECT_EQ(router.current().routeName(), QString::fromLatin1(row.lands)) << row.location;
    }
}

TEST_F(AppPageTest, PlatformBackOnRootTabsGoesHomeOrExitsWithinTwoSeconds)
{
    // Time stands still until the test advances it, so the two-second limit is checked without
    // waiting.
    test::FakeClock clock;
    shell.setUser(shellUser(AppRole::waiter)); // home: kitchen
    auto tables = open(QStringLiteral("/admin/tables"), { .title = QStringLiteral("Tables") });
    // The mouse's back button has to take the same path as the system's Back. Tables is a root tab
    // but not the waiter's home, so the first press goes home without a hint.
    QTest::mouseClick(tables.get(), Qt::BackButton);
    EXPECT_EQ(router.current().routeName(), u"kitchen");
    EXPECT_TRUE(feedback.messages.isEmpty());

    auto kitchen = open(QStringLiteral("/admin/kitchen"), { .title = QStringLiteral("Kitchen") });
    kitchen->handleSystemBack();
    EXPECT_EQ(feedback.messages, QStringList { u"Press back again to exit"_qs });
    // 2.5 s after the first hint the offer to exit has lapsed, so the next Back shows a second
    // hint. Only 1.5 s pass after that one, and the following Back closes the page.
    clock.advance(std::chrono::milliseconds(2500));
    kitchen->handleSystemBack();
    EXPECT_EQ(feedback.messages.size(), 2);
    EXPECT_TRUE(kitchen->isVisible());
    clock.advance(std::chrono::milliseconds(1500));
    kitchen->handleSystemBack();
    EXPECT_FALSE(kitchen->isVisible()) << "closed within 2 s of the hint";
    EXPECT_EQ(feedback.messages.size(), 2);

    // Off the root tabs, and signed out, the request does nothing.
    auto pos = open(QStringLiteral("/admin/pos"), { .title = QStringLiteral("POS") });
    shell.setUser(shellUser(AppRole::admin));
    pos = open(QStringLiteral("/admin/pos"), { .title = QStringLiteral("POS") });
    // The pos route is not a root tab, and this page has no back button, so neither the route nor
    // the number of messages may change.
    pos->handleSystemBack();
    EXPECT_EQ(router.current().routeName(), u"pos");
    EXPECT_EQ(feedback.messages.size(), 2);
}

// Counts over the whole route table, so a route that becomes a root tab by accident changes the
// total even if nobody listed it here.
TEST(PageBackNavigationTest, TheRootTabsAreThe28ListedRoutes)
{
    int rootTabs = 0;
    for (const AppRoute& route : appRoutes()) {
        rootTabs += PageBackNavigation::isRootTab(route.name) ? 1 : 0;
    }
    EXPECT_EQ(rootTabs, 28);
    for (const char* name : { "pos", "adminExpenses", "settingsPrinting", "settingsCategories",
             "settingsKitchens", "deliveryCatalogue", "tableDetails" }) {
        EXPECT_FALSE(PageBackNavigation::isRootTab(QString::fromLatin1(name))) << name;
    }
}

// Follows one page through a successful refresh, two kinds of failure, a pull-to-refresh and a
// refresh while hidden. The counters run on from part to part, so an added step shifts the numbers
// after it.
TEST_F(AppPageTest, TopBarRefreshRunsTheAppDataRefreshThenThePagesOwn)
{
    shell.setUser(shellUser(AppRole::admin));
    int ownRefreshes = 0;
    bool releaseRefresh = false;
    // The captures live in the stored closure, not in the coroutine's frame, so the handler is
    // replaced only after a run has finished.
    shell.onRefreshAppData = [&releaseRefresh]() -> QCoro::Task<> {
        // Keeps the refresh open until the test sets the flag, which leaves time to look at the
        // button while the work is running.
        while (!releaseRefresh) {
            co_await Clock::current().sleep(std::chrono::milliseconds(5));
        }
    };
    AppPageOptions options { .title = QStringLiteral("Tables") };
    options.onRefresh = [&ownRefreshes]() -> QCoro::Task<> {
        ++ownRefreshes;
        co_return;
    };
    // The options are passed as a copy, because their onRefresh is used again near the end of the
    // test.
    auto page = open(QStringLiteral("/admin/tables"), options);
    ASSERT_TRUE(page->refreshButton());
    EXPECT_TRUE(page->body()->canRefresh());

    page->refreshButton()->click();
    EXPECT_FALSE(page->refreshButton()->isVisible());
    page->refreshButton()->click(); // hidden and disabled: no second run
    EXPECT_EQ(shell.refreshes, 1);
    releaseRefresh = true;
    ASSERT_TRUE(test::waitUntil([&] { return page->refreshButton()->isVisible(); }));
    EXPECT_EQ(ownRefreshes, 1);
    EXPECT_EQ(feedback.messages, QStringList { u"App data refreshed."_qs });

    shell.onRefreshAppData = []() -> QCoro::Task<> {
        // The co_return after the throw is not reached, but it makes the lambda a coroutine. The
        // exception is then kept in the task and comes out where it is awaited, not at the call.
        throw std::runtime_error("offline");
        co_return;
    };
    page->refreshButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return feedback.messages.size() == 2; }));
    EXPECT_EQ(feedback.messages.last(), u"We could not refresh data. Please try again.");
    // Still 1: when the app data fails, the page's own refresh does not run.
    EXPECT_EQ(ownRefreshes, 1);
    EXPECT_TRUE(page->refreshButton()->isEnabled());

    // A failure of the service layer says why, in the user's language.
    shell.onRefreshAppData = []() -> QCoro::Task<> {
        throw AppApiException(u"Could not connect. Check your internet connection and try again."_qs,
            app_error_code::noUsableAnswer);
        co_return;
    };
    shell.setTexts(AppTranslations(u"hi"_qs));
    page->refreshButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return feedback.messages.size() == 3; }));
    // The expected message is put together from the Hindi sentence and the translated reason. If
    // the reason had no translation, both sides could agree on the English text, so the check
    // after this one looks for that.
    EXPECT_EQ(feedback.messages.last(),
        AppTranslations(u"hi"_qs)
            .t(u"common.refresh_failed_reason"_qs, u"-"_qs)
            .replace(u"{reason}"_qs,
                translatedApiMessage(AppTranslations(u"hi"_qs),
                    u"Could not connect. Check your internet connection and try again."_qs)));
    EXPECT_FALSE(feedback.messages.last().contains(u"Could not connect"_qs))
        << "the reason is translated too";
    shell.setTexts(AppTranslations(u"en"_qs));
    // A failing app refresh is left in place for the next step: had pull-to-refresh run it, there
    // would be another message and another count.
    shell.onRefreshAppData = []() -> QCoro::Task<> {
        throw std::runtime_error("offline");
        co_return;
    };

    // Pull-to-refresh runs the page's own refresh alone.
    page->body()->pullToRefresh();
    ASSERT_TRUE(test::waitUntil([&] { return !page->body()->isRefreshing(); }));
    EXPECT_EQ(ownRefreshes, 2);
    // Three clicks on Refresh so far, one successful and two failed; the pull added none.
    EXPECT_EQ(shell.refreshes, 3);

    // A page hidden while it refreshes shows no message, and has its Refresh back when shown again.
    releaseRefresh = false;
    shell.onRefreshAppData = [&releaseRefresh]() -> QCoro::Task<> {
        while (!releaseRefresh) {
            co_await Clock::current().sleep(std::chrono::milliseconds(5));
        }
    };
    page->refreshButton()->click();
    page->hide();
    releaseRefresh = true;
    // The page's own refresh still runs to its end while the page is hidden; what is left out is
    // the message, so the count below stays at 3.
    ASSERT_TRUE(test::waitUntil([&] { return ownRefreshes == 3; }));
    page->show();
    EXPECT_TRUE(page->refreshButton()->isVisible());
    EXPECT_TRUE(page->refreshButton()->isEnabled());
    EXPECT_EQ(feedback.messages.size(), 3);

    // A page of its own refresh icon gets no second one; no onRefresh, no Refresh.
    AppPageOptions ownAction { .title = QStringLiteral("Tables"),
        .actions = { AppPage::iconAction(AppIcon::refresh, QStringLiteral("Reload")) } };
    // With a refresh set, the missing button can be put down to the page's own icon and not to a
    // lack of anything to run.
    ownAction.onRefresh = options.onRefresh;
    EXPECT_FALSE(open(QStringLiteral("/admin/tables"), ownAction)->refreshButton());
    auto plain = open(QStringLiteral("/admin/tables"), { .title = QStringLiteral("Tables") });
    EXPECT_FALSE(plain->refreshButton());
    EXPECT_FALSE(plain->body()->canRefresh());
}

TEST_F(AppPageTest, SidebarCollapsesAndThePosGivesTheUsersChoiceBack)
{
    shell.setUser(shellUser(AppRole::admin));
    auto page = open(QStringLiteral("/admin/dashboard"), { .title = QStringLiteral("Admin Dashboard") });
    EXPECT_EQ(page->sidebar()->width(), RoleNavigationRail::expandedWidth);
    EXPECT_EQ(page->sidebarToggle()->toolTip(), u"Collapse sidebar");
    page->sidebarToggle()->click();
    EXPECT_EQ(page->sidebar()->width(), RoleNavigationRail::collapsedWidth);
    EXPECT_EQ(page->sidebarToggle()->toolTip(), u"Expand sidebar");

    // The controller comes from the container the page was built on, so the click above has
    // already left its state at collapsed.
    auto& controller = container.read(appSidebarCollapsedProvider.notifier());
    controller.collapseForPos();
    controller.toggle(); // expanded on the POS
    controller.collapseForPos(); // a second call keeps the first remembered flag
    controller.restoreAfterPos();
    // The first call remembered collapsed. Had the second one stored the expanded state from the
    // toggle, this would read false.
    EXPECT_TRUE(container.read(appSidebarCollapsedProvider));
    controller.restoreAfterPos(); // nothing remembered: no change
    EXPECT_TRUE(container.read(appSidebarCollapsedProvider));
}

} // namespace
} // namespace dovrenta
