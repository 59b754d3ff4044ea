// The admin and delivery-agent dashboards against the sandbox: the service's
// snapshot first, the local figures without it, the error only without either.
#include "core/api/api_messages.h"
#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"
#include "core/localization/api_message_texts.h"
#include "core/localization/app_localization_providers.h"
#include "core/sync/app_sync_controller.h"
#include "core/utils/clock.h"
#include "fake_clock.h"
#include "features/agents/data/agents_repository.h"
#include "features/auth/application/auth_controller.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "features/dashboard/presentation/dashboard_cards.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/expenses/data/expenses_repository.h"
#include "features/orders/data/orders_repository.h"
#include "http_session_fixture.h"
#include "layout_check.h"
#include "run_task.h"
#include "shared/router/app_router.h"
#include "shared/router/route_guard.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/action_tile.h"
#include "shared/widgets/app_page.h"
#include "shared/widgets/stat_card.h"
#include "support/fake_dialogs.h"
#include "support/fake_shell_services.h"
#include "support/sandbox_member_sign_in.h"
#include "support/themed_test.h"
#include "widget_snapshot.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

const QString adminNumber = QStringLiteral("9847000002");
const QString anilNumber = QStringLiteral("9847000008");
// Kept as std::string because it goes mostly into JSON; the one test that writes a local row
// converts it to QString.
const std::string anilId = "3af15aa4-5f66-45a9-88c7-f8624e3b73a0";

// One of the two dashboards: who opens it, where, and its figures over the
// fixture's orders and expenses, card by card.
struct DashboardCase {
    // Serves three purposes: the test's name suffix, the role under which the snapshot is stored,
    // and part of the screenshot file names. Changing it breaks the lookup in storedSnapshot.
    const char* name;
    QString mobileNumber;
    // The route to open. Its /admin prefix also decides which screen class open() builds and what
    // isAdmin() answers.
    QString location;
    const char* dashboardPath;
    // The texts as the cards show them, in card order, so a reordered card fails as well as a
    // wrong number.
    QStringList figures;
};

// Traced over the seeded records: two orders were created today, giving 2. Yesterday's packed
// order is not among them but still counts as Ready. The delivered order brings 420.5 in cash,
// shown with two decimals, while the whole 80 of expenses has none. adminNumber has to be defined
// above, as globals of one source file are built from top to bottom.
const DashboardCase adminCase { "admin", adminNumber, QStringLiteral("/admin/dashboard"), "/dashboard/admin",
    // Orders, Ready, Assigned, Cash, Expenses, Delivered
    { u"2"_qs, u"1"_qs, u"1"_qs, u"₹420.50"_qs, u"₹80"_qs, u"1"_qs } };
// The packed order has no agent, so it does not count here. Anil's own are one assigned and one
// delivered order, the 420.5 collected and the expense of 80.
const DashboardCase agentCase { "agent", anilNumber, QStringLiteral("/agent/dashboard"), "/dashboard/agent",
    // Assigned, Out for Delivery, Delivered, Cash, Expenses
    { u"1"_qs, u"0"_qs, u"1"_qs, u"₹420.50"_qs, u"₹80"_qs } };

// Times go out in UTC with milliseconds, so the JSON means the same moment whatever the zone of
// the machine running the tests.
std::string momentText(const QDateTime& moment)
{
    return moment.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// DashboardCase. Without it, failures would print the struct as raw bytes.
void PrintTo(const DashboardCase& dashboard, std::ostream* out)
{
    *out << dashboard.name;
}

// Runs each TEST_P once per dashboard against a sandbox seeded with three orders and one expense.
// A test signs in, sets the replies it wants, calls open() and waits for the figures. The pulls
// run in the background, so tests call waitForPulls() before they change replies or count
// requests, and before they end.
class DashboardScreensTest : public test::ThemedTest, public testing::WithParamInterface<DashboardCase> {
protected:
    // The overrides put fake dialogs and the test texts in place of the real ones. Both must be
    // given when the session is built, as the container takes them then.
    DashboardScreensTest()
        : session_(0, std::nullopt,
            { dialogsProvider.overrideWithValue(dialogs_),
                activeTranslationsProvider.overrideWith(
                    [](Ref& ref) { return ref.watch(test::testTextsProvider); }) })
    {
        session_.selectTenant(QStringLiteral("DOVR2026"));
        // Today's work of Anil, one packed order of yesterday and one expense of Anil's today.
        const QDateTime now = Clock::current().now();
        // The order of the array matters: OpeningPullsTheSnapshotAndRefreshPullsAgain changes
        // entry 0, the assigned order, to move the figures.
        records().orders = Json::array({
            orderJson("10000000-0000-4000-8000-000000000001", "assigned", now, 500, 0, {}),
            orderJson("10000000-0000-4000-8000-000000000002", "delivered", now, 420.5, 420.5, now),
            orderJson("10000000-0000-4000-8000-000000000003", "packed", now.addDays(-1), 300, 0, {}),
        });
        records().expenses
            = Json::array({ Json { { "id", "30000000-0000-4000-8000-000000000001" }, { "agent_id", anilId },
                { "expense_type", "petrol" }, { "amount", 80 }, { "expense_date", momentText(now) } } });
    }

    static Json orderJson(const char* id, const char* status, const QDateTime& created, double amount,
        double cash, const std::optional<QDateTime>& delivered)
    {
        // The order number takes the id's last three characters: the ids have 36, so id + 33 turns
        // one ending in 0001 into ORD-001. A shorter id would read past its end. A packed order
        // gets a null agent and any other goes to Anil, and an absent delivery time becomes a JSON
        // null.
        return Json { { "id", id }, { "order_number", std::string("ORD-") + (id + 33) },
            { "customer_name", "Anu Joseph" }, { "customer_phone", "9847000100" },
            { "delivery_address", "MG Road" }, { "order_amount", amount }, { "status", status },
            { "order_type", "delivery" }, { "order_source", "phone_call" },
            { "assigned_agent_id", std::string(status) == "packed" ? Json() : Json(anilId) },
            { "cash_collected", cash }, { "created_at", momentText(created) },
            { "updated_at", momentText(created) },
            { "delivered_at", delivered ? Json(momentText(*delivered)) : Json() } };
    }

    // A reference to the sandbox's own records: what a test writes here changes the service's next
    // answer, but not the local tables.
    sandbox::TenantRecords& records()
    {
        return session_.sandbox.service().records().of(session_.sandbox.service().store().tenants().front());
    }

    void signInAs(const QString& mobileNumber) { test::signInSandboxMember(session_, mobileNumber); }

    std::unique_ptr<DashboardScreen> open(int width = 1280, int height = 900)
    {
        const DashboardCase& dashboard = GetParam();
        // The route is set first because the screen is built from router_.current().
        router_.goToLocation(dashboard.location);
        std::unique_ptr<DashboardScreen> screen;
        if (dashboard.location.startsWith(u"/admin")) {
            screen = std::make_unique<AdminDashboardScreen>(shell_, router_.current());
        } else {
            screen = std::make_unique<DeliveryDashboardScreen>(shell_, router_.current());
        }
        screen->resize(width, height);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        // EXPECT and not ASSERT, since a fatal assertion needs a function returning void and this
        // one returns the screen.
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        return screen;
    }

    // Pulls the local tables behind the local figures.
    void pullLocalData()
    {
        // Waits for both pulls, so a test can cut off the dashboard's endpoint afterwards and
        // still have orders and expenses to compute from.
        test::runTask(session_.container.read(ordersRepositoryProvider)->syncOrders());
        test::runTask(session_.container.read(expensesRepositoryProvider)->syncExpenses());
    }

    void waitForPulls()
    {
        // ASSERT in a helper leaves just the helper. On a timeout the test is marked as failed but
        // carries on after the call.
        ASSERT_TRUE(
            test::waitUntil([&] { return !session_.container.read(appSyncControllerProvider).isSyncing(); }));
    }

    // Answers `path` (below "/api/v1") with `override`.
    void answer(const QString& path, sandbox::ResponseOverride override)
    {
        // The override replaces any earlier one for the path, and a default-made ResponseOverride
        // brings back the service's own answer.
        session_.sandbox.service().setOverride(u"/api/v1"_qs + path, std::move(override));
    }

    // Answers every pull of the local tables with `override`.
    void answerLocalPulls(const sandbox::ResponseOverride& override)
    {
        // Blocks the pulls behind the local figures, so that a test can reach the state without
        // figures of either kind.
        for (const char* path :
            { "/orders", "/expenses", "/agents", "/admins", "/customers", "/customer-locations" }) {
            answer(QString::fromLatin1(path), override);
        }
    }

    QString dashboardPath() const { return QString::fromLatin1(GetParam().dashboardPath); }
    bool isAdmin() const { return GetParam().location.startsWith(u"/admin"); }

    // Reads the sync controller's state, not the screen. A test can thus wait for a failed pull
    // that the screen is right to hide.
    std::optional<QString> dashboardError()
    {
        return session_.container.read(appSyncControllerProvider)
            .resource(SyncResource::dashboard)
            .errorMessage;
    }

    static QStringList shownFigures(const DashboardScreen& screen)
    {
        QStringList figures;
        for (const StatCard* card : screen.statCards()) {
            figures.append(card->shownValue());
        }
        return figures;
    }

    // Looks in the local database for the role's row and gives nullopt when no snapshot has been
    // stored for it.
    std::optional<DashboardSummary> storedSnapshot(const char* role)
    {
        const auto rows
            = test::runTask(session_.container.read(localDatabaseProvider)
                                ->localDashboardSnapshots()
                                .select()
                                .where(LocalDashboardSnapshots::role.equals(QString::fromLatin1(role)))
                                .get());
        return rows.empty() ? std::nullopt : std::optional(dashboardSummaryFromLocal(rows.front()));
    }

    // Declared before session_ because members are built in this order and the session's overrides
    // already use it.
    std::shared_ptr<test::FakeDialogs> dialogs_ = std::make_shared<test::FakeDialogs>();
    test::SessionFixture session_;
    test::FakeShellServices shell_ { session_.container, router_ };
    AppRouter router_ { test::guardOver(session_.container) };
};

// Tries dashboardShown on plain data, with no screen or service. A snapshot of today comes first,
// unless a local write is pending and local figures exist. Next come local figures that are not
// all zero or whose data was pulled. Without either, the pull's state decides: an error is shown
// if there is one, and placeholders stand in until a sync has once succeeded.
TEST(DashboardShownTest, SnapshotFirstThenLocalFiguresAndTheErrorOnlyWithoutFigures)
{
    // 00:30 on 16 March in India, 19:00 on the 15th in UTC.
    const test::FakeClock clock(QDateTime(QDate(2026, 3, 15), QTime(19, 0), Qt::UTC));
    // India is 5:30 ahead of UTC, so 18:30 UTC on the 15th is exactly 00:00 on the 16th, the first
    // moment of the clock's today. One second earlier belongs to yesterday, which tests the edge
    // from both sides.
    const QDateTime justAfterMidnight(QDate(2026, 3, 15), QTime(18, 30), Qt::UTC);
    const QDateTime justBeforeMidnight(QDate(2026, 3, 15), QTime(18, 29, 59), Qt::UTC);
    const DashboardSummary zeros;
    // Differs from local and zeros, so a wrong choice of source cannot pass by chance.
    const DashboardSummary figures { 3, 1, 1, 0, 2, 4, 900, 50, 900, 2 };
    // The time is handed over in the machine's own zone. The day still has to be judged by India's
    // calendar, whatever zone the tests run in.
    const DashboardSnapshot snapshot { figures, justAfterMidnight.toLocalTime() };
    const DashboardSnapshot zerosSnapshot { zeros, justAfterMidnight.toLocalTime() };
    const DashboardSnapshot yesterdays { figures, justBeforeMidnight.toLocalTime() };
    const DashboardSummary local { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0 };
    // Just the last figure is set, for the two cases that differ in whether active agents alone
    // count as figures.
    const DashboardSummary agentsOnly { 0, 0, 0, 0, 0, 0, 0, 0, 0, 2 };
    const ResourceSyncState never;
    const ResourceSyncState syncing { .isSyncing = true };
    const ResourceSyncState failed { .errorMessage = u"Server is down"_qs };
    const ResourceSyncState synced { .hasSyncedOnce = true };
    const ResourceSyncState failedAfterSync { .errorMessage = u"Server is down"_qs, .hasSyncedOnce = true };
    // Fields left out of a case take their defaults, so an expectation without .error or
    // .placeholders demands that neither is shown.
    const struct {
        const char* name;
        DashboardSources sources;
        DashboardShown shown;
    } cases[] = {
        { "a snapshot wins over the local figures and hides the error",
            { .snapshot = snapshot, .local = local, .pull = failed },
            { .hasFigures = true, .figures = figures } },
        { "a local write the service has not taken shows at once in the local figures",
            { .snapshot = snapshot, .local = local, .localWritesPending = true, .pull = failed },
            { .hasFigures = true, .figures = local } },
        { "a snapshot with a local write pending, before the local figures are computed",
            { .snapshot = snapshot, .localWritesPending = true, .pull = failed },
            { .hasFigures = true, .figures = figures } },
        { "a snapshot of zeros is figures while a pull runs", { .snapshot = zerosSnapshot, .pull = syncing },
            { .hasFigures = true, .figures = zeros } },
        { "yesterday's snapshot gives way to the local figures",
            { .snapshot = yesterdays, .local = local, .pull = failed },
            { .hasFigures = true, .figures = local } },
        { "yesterday's snapshot is no figures of today", { .snapshot = yesterdays, .pull = failed },
            { .error = u"Server is down"_qs, .placeholders = true } },
        { "an undated snapshot is not today's",
            { .snapshot = DashboardSnapshot { figures, {} }, .local = local },
            { .hasFigures = true, .figures = local } },
        { "local figures without a snapshot", { .local = local, .pull = failed },
            { .hasFigures = true, .figures = local } },
        { "local zeros once orders were pulled", { .local = zeros, .localDataReady = true, .pull = failed },
            { .hasFigures = true, .figures = zeros } },
        { "local zeros before any pull: error and placeholders", { .local = zeros, .pull = failed },
            { .figures = zeros, .error = u"Server is down"_qs, .placeholders = true } },
        { "nothing computed yet: placeholders", { .pull = never }, { .placeholders = true } },
        { "nothing while the first pull runs", { .pull = syncing }, { .placeholders = true } },
        { "a failure after an earlier success: the error above zeros",
            { .local = zeros, .pull = failedAfterSync },
            { .figures = zeros, .error = u"Server is down"_qs } },
        { "no figures, synced once and no error: zeros", { .local = zeros, .pull = synced },
            { .figures = zeros } },
        { "active agents are figures on the restaurant's dashboard",
            { .local = agentsOnly, .countsActiveAgents = true, .pull = failed },
            { .hasFigures = true, .figures = agentsOnly } },
        { "but not on an agent's", { .local = agentsOnly, .pull = failed },
            { .figures = agentsOnly, .error = u"Server is down"_qs, .placeholders = true } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DashboardShown shown = dashboardShown(c.sources);
        // Compared field by field, so a failure names the part that differs beside the case's
        // name.
        EXPECT_EQ(shown.hasFigures, c.shown.hasFigures);
        EXPECT_EQ(shown.figures, c.shown.figures);
        EXPECT_EQ(shown.error, c.shown.error);
        EXPECT_EQ(shown.placeholders, c.shown.placeholders);
    }
}

// The figure grid laid out at widths around its steps: columns, and card heights by the ratio.
TEST(DashboardShownTest, TheGridHasFourColumnsFrom1000AndThreeFrom600)
{
    // Card height follows from the width: take off the 12 pixel gaps, divide by the columns, drop
    // the fraction, divide by the ratio and round. At 599 that is (599 - 12) / 2 = 293 and 293 /
    // 1.08 = 271.3, so 271. The pairs 1000 and 999, and 600 and 599, sit on both sides of a step.
    const struct {
        int width;
        StatGridShape shape;
        int cardHeight;
    } cases[] = {
        { 1280, { 4, 1.32 }, 236 }, // (1280 - 3 * 12) / 4 = 311 wide
        { 1000, { 4, 1.32 }, 183 },
        { 999, { 3, 1.32 }, 246 },
        { 700, { 3, 1.32 }, 170 },
        { 600, { 3, 1.32 }, 145 },
        { 599, { 2, 1.08 }, 271 },
        { 320, { 2, 1.08 }, 143 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(DashboardScreen::gridShapeFor(c.width), c.shape);
        QWidget grid;
        auto* layout = new StatGridLayout(&DashboardScreen::gridShapeFor, 12, &grid);
        QList<QWidget*> cards;
        // Six cards fill two rows of three or three rows of two, and leave the second row half
        // empty with four columns.
        for (int index = 0; index < 6; ++index) {
            cards.append(new QWidget);
            // Lower than the smallest expected height, 143, so the ratio and not this minimum sets
            // the height.
            cards.back()->setMinimumHeight(100);
            layout->addWidget(cards.back());
        }
        // Sets the geometry by hand, so the cards get their places without the widget being shown.
        layout->setGeometry(QRect(0, 0, c.width, layout->heightForWidth(c.width)));
        // Cards in one column share an x, so the number of different x values is the number of
        // columns.
        QSet<int> columns;
        for (const QWidget* card : cards) {
            columns.insert(card->x());
            EXPECT_EQ(card->height(), c.cardHeight);
        }
        EXPECT_EQ(columns.size(), c.shape.columns);
        // Division rounded up: 6 cards in 4 columns give (6 + 3) / 4 = 2 rows. At 1280 the height
        // is then 2 * 236 + 12 = 484.
        const int rows = (6 + c.shape.columns - 1) / c.shape.columns;
        EXPECT_EQ(layout->heightForWidth(c.width), rows * c.cardHeight + (rows - 1) * 12);
    }
}

TEST_P(DashboardScreensTest, OpeningPullsTheSnapshotAndRefreshPullsAgain)
{
    const DashboardCase& dashboard = GetParam();
    signInAs(dashboard.mobileNumber);
    auto screen = open();
    // Pulls run in the background, so the figures are awaited. The text after << is built just on
    // failure and tells what was shown instead.
    ASSERT_TRUE(test::waitUntil([&] { return shownFigures(*screen) == dashboard.figures; }))
        << shownFigures(*screen).join(u' ').toStdString();
    // The figures may show before the pulled snapshot is stored: wait for the store too.
    ASSERT_TRUE(test::waitUntil([&] { return storedSnapshot(dashboard.name).has_value(); }));
    const std::optional<DashboardSummary> stored = storedSnapshot(dashboard.name);
    ASSERT_TRUE(stored.has_value());
    // Anil and Vishnu are the restaurant's active agents; an agent's answer counts none.
    EXPECT_EQ(stored->activeAgents, isAdmin() ? 2 : 0);
    if (isAdmin()) {
        // Waited for apart from the figures, since the subtitle may be updated later than the
        // cards.
        EXPECT_TRUE(test::waitUntil(
            [&] { return screen->actionTiles()[2]->shownSubtitle() == u"2 agents available"; }));
    }
    EXPECT_FALSE(screen->errorCard()->isVisibleTo(screen.get()));
    EXPECT_FALSE(screen->placeholderGrid()->isVisibleTo(screen.get()));

    // The service's figures change (the local orders do not): Refresh shows the new ones.
    waitForPulls();
    // Counted after the running pulls have ended; a late one would otherwise be added to the
    // refresh and break the exact count below.
    const qsizetype pulls = session_.sandbox.requestsTo(dashboardPath()).size();
    // Changes the service's record alone. New figures on the screen can therefore come from
    // nothing but a fresh snapshot.
    records().orders[0]["status"] = "out_for_delivery";
    screen->page()->refreshButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return shownFigures(*screen) != dashboard.figures; }));
    EXPECT_EQ(session_.sandbox.requestsTo(dashboardPath()).size(), pulls + 1);
    // Assigned is down to 0; the agent's Out for Delivery up to 1.
    EXPECT_EQ(shownFigures(*screen)[isAdmin() ? 2 : 0], u"0");
    if (!isAdmin()) {
        EXPECT_EQ(shownFigures(*screen)[1], u"1");
    }
    // Lets the refresh finish while the screen and session still exist.
    waitForPulls();
}

TEST_P(DashboardScreensTest, WithoutTheServiceTheLocalFiguresShowWithoutAnError)
{
    const DashboardCase& dashboard = GetParam();
    signInAs(dashboard.mobileNumber);
    // Must come before the screen opens: once the dashboard's endpoint is cut, these rows are the
    // source of the figures.
    pullLocalData();
    answer(dashboardPath(), sandbox::ResponseOverride::closeConnection());
    auto screen = open();
    // Waits for the pull to have failed. Checked earlier, the missing error card would prove
    // nothing.
    ASSERT_TRUE(test::waitUntil([&] { return dashboardError().has_value(); }));
    // No stored snapshot means the figures checked next cannot have come from the service's
    // answer.
    EXPECT_FALSE(storedSnapshot(dashboard.name).has_value());
    // The service's figures, computed from the local tables.
    ASSERT_TRUE(test::waitUntil([&] { return shownFigures(*screen) == dashboard.figures; }))
        << shownFigures(*screen).join(u' ').toStdString();
    EXPECT_FALSE(screen->errorCard()->isVisibleTo(screen.get()));
    EXPECT_TRUE(screen->figureGrid()->isVisibleTo(screen.get()));
    waitForPulls();
}

// The reason under the failure's title is in the user's language as well.
TEST_P(DashboardScreensTest, TheErrorSaysWhyInTheSelectedLanguage)
{
    signInAs(GetParam().mobileNumber);
    const sandbox::ResponseOverride cut = sandbox::ResponseOverride::closeConnection();
    // The local pulls are cut as well, because local figures would hide the error this test wants
    // to read.
    answerLocalPulls(cut);
    answer(dashboardPath(), cut);
    const AppTranslations hindi(u"hi"_qs);
    // Set before open(), so the screen is built with the Hindi texts from the start.
    shell_.setTexts(hindi);
    auto screen = open();
    ASSERT_TRUE(test::waitUntil([&] { return screen->errorCard()->isVisibleTo(screen.get()); }));
    EXPECT_EQ(
        screen->errorCard()->shownMessage(), translatedApiMessage(hindi, api_messages::couldNotConnect()));
    // Guards the check above: if the translation were missing and the English text came back, both
    // sides there would match.
    EXPECT_NE(screen->errorCard()->shownMessage(), api_messages::couldNotConnect());
    waitForPulls();
}

TEST_P(DashboardScreensTest, TheErrorShowsOnlyWhileThereAreNoFiguresAtAll)
{
    const DashboardCase& dashboard = GetParam();
    signInAs(dashboard.mobileNumber);
    // Nothing reaches the local tables either.
    const sandbox::ResponseOverride resting = sandbox::ResponseOverride::answer(
        sandbox::failureReply(500, 500, QStringLiteral("The dashboard is resting.")));
    // A reply with a failure, unlike a cut connection, carries a message of the service's own,
    // which the card shows as it is below.
    answerLocalPulls(resting);
    answer(dashboardPath(), resting);
    auto screen = open();
    ASSERT_TRUE(test::waitUntil([&] { return screen->errorCard()->isVisibleTo(screen.get()); }));
    EXPECT_EQ(screen->errorCard()->shownTitle(), u"Could not load dashboard");
    EXPECT_EQ(screen->errorCard()->shownMessage(), u"The dashboard is resting.");
    EXPECT_TRUE(screen->placeholderGrid()->isVisibleTo(screen.get()));
    EXPECT_FALSE(screen->figureGrid()->isVisibleTo(screen.get()));
    // One placeholder for each figure card, so the grid keeps its number of places when the
    // figures arrive.
    EXPECT_EQ(
        screen->placeholderGrid()->findChildren<PlaceholderStatCard*>().size(), screen->statCards().size());

    // Retry once the service answers: the figures replace the error and the placeholders.
    waitForPulls();
    // Lifts the override for the dashboard alone. The local pulls still fail, so the figures after
    // Retry come from the snapshot.
    answer(dashboardPath(), sandbox::ResponseOverride {});
    screen->errorCard()->retryButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return shownFigures(*screen) == dashboard.figures; }));
    EXPECT_FALSE(screen->errorCard()->isVisibleTo(screen.get()));
    EXPECT_FALSE(screen->placeholderGrid()->isVisibleTo(screen.get()));

    // With the snapshot stored, a failed pull shows no error.
    waitForPulls();
    answer(dashboardPath(), resting);
    screen->page()->refreshButton()->click();
    // Waits until the controller has recorded the failure. The screen then has an error it could
    // show, and the checks below prove that it does not.
    ASSERT_TRUE(test::waitUntil([&] { return dashboardError().has_value(); }));
    EXPECT_EQ(shownFigures(*screen), dashboard.figures);
    EXPECT_FALSE(screen->errorCard()->isVisibleTo(screen.get()));
    waitForPulls();
}

// Left open over India's midnight, a dashboard no longer shows the day before's
// stored figures as today's.
TEST_P(DashboardScreensTest, AtMidnightTheDayBeforesSnapshotGivesWayToTheLocalFigures)
{
    const DashboardCase& dashboard = GetParam();
    signInAs(dashboard.mobileNumber);
    // Ends what signing in started, so that no late answer writes over the snapshot stored below.
    waitForPulls();
    // The screen pulls when it opens. Cutting the connection keeps that pull from replacing the
    // stored snapshot.
    answer(dashboardPath(), sandbox::ResponseOverride::closeConnection());
    // 23:59 in India.
    test::FakeClock clock(QDateTime(QDate(2026, 3, 15), QTime(18, 29), Qt::UTC));
    // Sevens throughout, unlike anything the local tables could give, so it is plain which source
    // is on the screen.
    const DashboardSummary stored { 7, 7, 7, 7, 7, 7, 700, 70, 700, 7 };
    const auto database = session_.container.read(localDatabaseProvider);
    // Stored after the clock is set to 23:59, so it counts as today's until the clock moves on.
    test::runTask(database->localDashboardSnapshots().upsert(
        dashboardSnapshotToLocal(QString::fromLatin1(dashboard.name), stored)));
    // Delivered by Anil a minute before midnight.
    auto delivery = LocalOrdersCompanion::insert(u"late"_qs, u"ORD-LATE"_qs, u"Asha"_qs, u"9847000100"_qs,
        u"MG Road"_qs, 100, u"phoneCall"_qs, u"delivered"_qs, clock.now());
    // Assigned to Anil so that the order belongs to the agent's dashboard as well as the admin's.
    delivery.assignedAgentId = QString::fromStdString(anilId);
    delivery.cashCollected = 100.0;
    // 18:29 UTC is 23:59 in India. Counted under the wrong day, this order would add a delivery
    // and 100 in cash to the new day's figures.
    delivery.deliveredAt = clock.now();
    test::runTask(database->localOrders().upsert(delivery));
    auto screen = open();
    ASSERT_TRUE(test::waitUntil([&] { return screen->shown().figures == stored; }));
    // Nothing changes any more but the time.
    waitForPulls();
    // Checked again after the failed pull, so the change further down can be put down to the
    // clock.
    ASSERT_EQ(screen->shown().figures, stored);
    // Takes the clock to 00:01 on 16 March in India. No refresh is clicked: the open screen has to
    // notice the new day by itself.
    clock.advance(std::chrono::minutes(2));
    // The local figures of the new day: the delivery is the day before's.
    EXPECT_TRUE(test::waitUntil([&] {
        // Both conditions are needed: the sevens must go, and what follows must not hold the 100
        // collected before midnight.
        return screen->shown().figures != stored && screen->shown().figures.cashCollected == 0;
    })) << shownFigures(*screen).join(u' ').toStdString();
    EXPECT_EQ(screen->shown().figures.delivered, 0);
    waitForPulls();
}

// A desktop window of 900 or 1280 by 800 (or 1920 by 1080) shows every figure whole without
// scrolling, with all of its text, in every language.
TEST_P(DashboardScreensTest, EveryFigureShowsOnADesktopWindow)
{
    signInAs(GetParam().mobileNumber);
    // The theme applies to the whole application, so one left by an earlier test would change
    // these pictures.
    AppTheme(ThemeBrightness::light).apply(*qApp);
    for (const char* language : { "en", "ml", "hi", "ta", "bn" }) {
        shell_.setTexts(AppTranslations(QString::fromLatin1(language)));
        // Opens a new screen for each size and language, which makes 15 pictures per dashboard,
        // named for example dashboard_admin_en_900x800.
        for (const QSize size : { QSize(900, 800), QSize(1280, 800), QSize(1920, 1080) }) {
            const QString name = QStringLiteral("dashboard_%1_%2_%3x%4")
                                     .arg(QString::fromLatin1(GetParam().name), QString::fromLatin1(language))
                                     .arg(size.width())
                                     .arg(size.height());
            SCOPED_TRACE(name.toStdString());
            auto screen = open(size.width(), size.height());
            ASSERT_TRUE(test::waitUntil([&] { return shownFigures(*screen) == GetParam().figures; }));
            waitForPulls();
            // Names the cards that are partly cut off. A card scrolled or clipped out of view has
            // a visible region smaller than its own rectangle.
            const auto hidden = [&] {
                QStringList cut;
                for (StatCard* card : screen->statCards()) {
                    if (card->visibleRegion().boundingRect() != card->rect()) {
                        cut.append(card->shownLabel());
                    }
                }
                return cut;
            };
            // The layout may settle some time after the figures appear, so the check is repeated
            // until no card is cut.
            EXPECT_TRUE(test::waitUntil([&] { return hidden().isEmpty(); }))
                << hidden().join(u", ").toStdString();
            EXPECT_FALSE(test::saveWidgetPng(screen.get(), name).isEmpty());
            EXPECT_EQ(test::layoutFaults(screen.get()), QStringList());
        }
    }
}

// Wide, narrow, dark and in Malayalam, with figures and with placeholders under the error.
TEST_P(DashboardScreensTest, ScreenshotsShowEveryTextWhole)
{
    const DashboardCase& dashboard = GetParam();
    signInAs(dashboard.mobileNumber);
    // These failures stay for the whole test. Without local figures the error can show in the
    // first round, and the second gets its figures from the snapshot alone.
    answerLocalPulls(
        sandbox::ResponseOverride::answer(sandbox::failureReply(500, 500, QStringLiteral("No."))));
    const struct {
        const char* name;
        ThemeBrightness brightness;
        const char* language;
        int width;
    } shots[] = {
        { "wide", ThemeBrightness::light, "en", 1280 },
        { "narrow", ThemeBrightness::light, "en", 900 },
        { "dark", ThemeBrightness::dark, "en", 1280 },
        { "ml_narrow", ThemeBrightness::light, "ml", 900 },
        { "ta_wide", ThemeBrightness::dark, "ta", 1280 },
        { "hi_wide", ThemeBrightness::light, "hi", 1280 },
        { "hi_desktop", ThemeBrightness::light, "hi", 1920 },
    };
    // Failing has to come first. Once a good pull has stored a snapshot, the dashboard shows that
    // and hides the error.
    for (const bool failing : { true, false }) {
        answer(dashboardPath(),
            failing ? sandbox::ResponseOverride::answer(sandbox::failureReply(
                500, 500, QStringLiteral("The service could not work out today's figures.")))
                    : sandbox::ResponseOverride {});
        for (const auto& shot : shots) {
            const QString name = QStringLiteral("dashboard_%1_%2%3")
                                     .arg(QString::fromLatin1(dashboard.name), QString::fromLatin1(shot.name),
                                         failing ? u"_error" : u"");
            SCOPED_TRACE(name.toStdString());
            AppTheme(shot.brightness).apply(*qApp);
            shell_.setTexts(AppTranslations(QString::fromLatin1(shot.language)));
            auto screen = open(shot.width);
            if (failing) {
                ASSERT_TRUE(test::waitUntil([&] { return screen->errorCard()->isVisibleTo(screen.get()); }));
            } else {
                // Waits for the stored snapshot too, since the figures can be on the screen before
                // it is written.
                ASSERT_TRUE(test::waitUntil([&] { return storedSnapshot(dashboard.name).has_value(); }));
                ASSERT_TRUE(test::waitUntil([&] { return shownFigures(*screen) == dashboard.figures; }));
            }
            waitForPulls();
            // Gives pending layout and paint events time to run before the picture is taken.
            QTest::qWait(100);
            EXPECT_FALSE(test::saveWidgetPng(screen.get(), name).isEmpty());
            EXPECT_EQ(test::layoutFaults(screen.get()), QStringList());
        }
    }
    // Puts the light theme back, as the last shots leave their own on the application, which later
    // tests share.
    AppTheme(ThemeBrightness::light).apply(*qApp);
}

// The names become suffixes such as /admin and /agent. GoogleTest wants them unique and made of
// letters, digits and underscores, which limits what DashboardCase::name may hold.
INSTANTIATE_TEST_SUITE_P(Dashboards, DashboardScreensTest, testing::Values(adminCase, agentCase),
    [](const testing::TestParamInfo<DashboardCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace dovrenta
