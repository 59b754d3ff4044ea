#include "core/api/api_client.h"
#include "core/api/api_client_provider.h"
#include "core/api/app_api_exception.h"
#include "core/database/local_database_provider.h"
#include "core/offline/offline_queue_providers.h"
#include "core/sync/app_sync_controller.h"
#include "features/auth/application/auth_controller.h"
#include "run_task.h"
#include "sync_fixture.h"

#include <QTest>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using std::chrono::seconds;
using R = SyncResource;
using sandbox::ResponseOverride;
using sandbox::SandboxService;
using namespace std::chrono_literals;

const Json queuedExpense { { "agent_id", "3af15aa4-5f66-45a9-88c7-f8624e3b73a0" },
    { "expense_type", "petrol" }, { "amount", 120 } };

class AppSyncControllerTest : public ::testing::Test {
protected:
    // Signs the member in and starts the controller; waits for its first pass,
    // which pulls `resources` pulls.
    void start(const char* mobileNumber, int resources)
    {
        f.signIn(QString::fromLatin1(mobileNumber));
        f.controller();
        settleAfter(resources);
    }

    // Until `requests` more requests have reached the sandbox and no pull runs.
    void settleAfter(int requests)
    {
        const int target = f.requests().size() + requests;
        f.settle([&] { return f.requests().size() >= target && !f.syncState().isSyncing(); });
    }

    void run(QCoro::Task<> task) { test::runTask(std::move(task)); }

    QStringList pulledPaths()
    {
        QStringList paths;
        for (const QString& request : f.requests()) {
            if (request.startsWith(u"GET ")) {
                paths.append(request.mid(4));
            }
        }
        f.session.sandbox.service().requestLog().clear();
        return paths;
    }

    test::SyncFixture f;
};

TEST_F(AppSyncControllerTest, TheStartPullsTheRoleInOrderAndTheTimerOnlyWhatIsStale)
{
    start("9847000002", 8); // an admin
    const QStringList everything { QStringLiteral("/dashboard/admin"), QStringLiteral("/agents"),
        QStringLiteral("/receptionists"), QStringLiteral("/orders"), QStringLiteral("/customers"),
        QStringLiteral("/expenses"), QStringLiteral("/admins"), QStringLiteral("/customer-locations") };
    const QStringList pulled = pulledPaths();
    EXPECT_EQ(
        QSet<QString>(everything.begin(), everything.end()), QSet<QString>(pulled.begin(), pulled.end()));
    const AppSyncState state = f.syncState();
    for (const R resource : allSyncResources) {
        EXPECT_TRUE(state.resource(resource).hasSyncedOnce) << toString(resource).toStdString();
        EXPECT_EQ(state.resource(resource).lastSyncedAt, f.clock.now());
    }
    EXPECT_FALSE(state.isOffline);

    f.clock.advance(seconds(89));
    run(f.controller().syncStaleResources());
    EXPECT_EQ(
        pulledPaths(), QStringList { QStringLiteral("/dashboard/admin") }); // the dashboard, whatever its age
    f.clock.advance(seconds(1)); // the 90 s timer: everything is stale now
    settleAfter(8);
    EXPECT_EQ(pulledPaths().size(), everything.size());

    // Screens ask with their own limit; a resource pulled just now is fresh.
    f.clock.advance(seconds(59));
    run(f.controller().syncResourceIfStale(R::orders));
    EXPECT_TRUE(pulledPaths().isEmpty());
    f.clock.advance(seconds(1));
    run(f.controller().syncResourceIfStale(R::orders));
    EXPECT_EQ(pulledPaths(), QStringList { QStringLiteral("/orders") });
}

TEST_F(AppSyncControllerTest, AStoredSessionAlonePullsAndReplaysNothingUntilTheUserIsRestored)
{
    // A restaurant and tokens as a previous run left them, the user not yet restored.
    f.session.selectTenant(QStringLiteral("DOVR2026"));
    f.session.signIn(QStringLiteral("9847000002"));
    f.storeQueuedWrite(QStringLiteral("POST"), QStringLiteral("/expenses"), queuedExpense, 0,
        QueueOwner { QStringLiteral("b11c21ce-332a-4718-a0d2-f6d52b20b4e9"), QStringLiteral("Arjun Menon") });
    f.controller();
    const ProviderSubscription replay
        = f.session.container.listen(offlineQueueReplayProvider, [](const auto&, const auto&) {});
    run(f.controller().syncStaleResources());
    run(f.controller().retryFailedFirst());
    QTest::qWait(100);
    EXPECT_TRUE(f.requests().isEmpty()) << f.requests().join(u", ").toStdString();

    // The restored user starts the replay and the role's pull at once, without the timer.
    f.publishUser(QStringLiteral("9847000002"));
    settleAfter(9);
    EXPECT_EQ(f.requestCount(QStringLiteral("POST /expenses")), 1);
    EXPECT_EQ(f.requestCount(QStringLiteral("GET /orders")), 1);
    EXPECT_TRUE(f.queuedWrites().empty());
}

TEST_F(AppSyncControllerTest, APullOfAnEndedSessionStoresNothingAndTheNextSignInPullsAtOnce)
{
    start("9847000002", 8); // an admin; everything is fresh now
    f.session.sandbox.service().setOverride(
        QStringLiteral("/api/v1/orders"), ResponseOverride::delayed(500ms));
    auto pulling = f.controller().syncResource(R::orders);
    f.settle([&] { return f.requestCount(QStringLiteral("GET /orders")) == 2; });
    run(f.session.container.read(authControllerProvider.notifier()).signOut());
    run(std::move(pulling));
    EXPECT_EQ(test::runTask(f.database()->localOrders().select().count()), 0)
        << "the emptied table stays empty";
    EXPECT_EQ(f.syncState().lastSyncedAt(), std::nullopt);
    QStringList timeKeys;
    for (const R resource : allSyncResources) {
        timeKeys.append(AppSyncController::lastSuccessKey(resource));
    }
    EXPECT_EQ(test::runTask(
                  f.database()->localSettings().select().where(LocalSettings::key.isIn(timeKeys)).count()),
        0);

    // The next member signs in on this device within the 90 s: the role's pull runs at once.
    f.session.sandbox.service().clearOverrides();
    pulledPaths();
    f.session.signIn(QStringLiteral("9847000004"));
    f.publishUser(QStringLiteral("9847000004"));
    settleAfter(4);
    // The orders' pull may still be storing its answer when the count of requests is reached.
    f.settle([&] { return f.syncState().resource(R::orders).lastSyncedAt.has_value(); });
    EXPECT_TRUE(pulledPaths().contains(u"/orders"));
    EXPECT_GT(test::runTask(f.database()->localOrders().select().count()), 0);
}

TEST_F(AppSyncControllerTest, APullAskedForWhileOneRunsRunsOnceAfterIt)
{
    start("9847000002", 8); // an admin
    sandbox::SandboxService& service = f.session.sandbox.service();
    for (const auto& [resource, path] : { std::pair { R::orders, QStringLiteral("/orders") },
             { R::expenses, QStringLiteral("/expenses") } }) {
        const QString request = u"GET "_qs + path;
        const int before = f.requestCount(request);
        // The running pull's answer is made now and reaches the device late.
        service.setOverride(SandboxService::apiRoot() + path, ResponseOverride::hold(), "GET");
        auto running = f.controller().syncResource(resource);
        f.settle([&] { return f.requestCount(request) == before + 1; });
        run(f.controller().syncResource(resource)); // a live event
        run(f.controller().syncResource(resource, { .prioritizeFailed = true })); // a refresh
        run(f.controller().syncResource(resource, { .staleOnly = true })); // answered by the running pull
        service.clearOverrides();
        EXPECT_EQ(service.releaseHeldAnswers(), 1);
        run(std::move(running));
        EXPECT_EQ(f.requestCount(request), before + 2) << request.toStdString();
        EXPECT_FALSE(f.syncState().resource(resource).isSyncing);
        run(f.controller().syncResource(resource));
        EXPECT_EQ(f.requestCount(request), before + 3) << "nothing more was waiting";
    }
}

TEST_F(AppSyncControllerTest, ReceptionistsNeverPullADashboardAndAgentsNoStaff)
{
    start("9847000004", 4); // a receptionist: agents, orders, customers, locations
    run(f.controller().retryFailedFirst());
    EXPECT_FALSE(pulledPaths().join(u' ').contains(u"/dashboard"));
    EXPECT_TRUE(f.syncState().resource(R::dashboard).hasSyncedOnce); // the retry pass, without a request

    f.signIn(QStringLiteral("9847000008")); // a delivery agent
    f.clock.advance(seconds(90));
    run(f.controller().retryFailedFirst());
    f.settle([&] { return !f.syncState().isSyncing(); });
    const QStringList paths = pulledPaths();
    EXPECT_TRUE(paths.contains(u"/dashboard/agent"));
    for (const char* staff : { "/agents", "/admins", "/receptionists" }) {
        EXPECT_FALSE(paths.contains(QString::fromLatin1(staff))) << staff;
    }
}

TEST_F(AppSyncControllerTest, QueuedWritesThatMayStillGoHoldPullsBack)
{
    start("9847000002", 8);
    const QDateTime lastPull = f.syncState().resource(R::orders).lastSyncedAt.value();
    f.takeServiceDown();
    run(f.queue()->enqueue(
        f.owner(), {}, QStringLiteral("POST"), QStringLiteral("/expenses"), queuedExpense));
    f.bringServiceBack();
    f.session.sandbox.service().requestLog().clear();

    run(f.controller().syncResource(R::orders)); // the write waits out its back-off
    EXPECT_EQ(f.syncState().resource(R::orders).errorMessage,
        u"1 queued change must sync before pulling server data.");
    EXPECT_EQ(f.syncState().resource(R::orders).lastSyncedAt, lastPull);
    EXPECT_TRUE(f.requests().isEmpty());

    // Refused for good, the write stays queued but no longer holds the pull
    // back; the customers it concerned are pulled at once.
    f.storeQueuedWrite(QStringLiteral("POST"), QStringLiteral("/customers"), Json { { "name", "" } });
    run(f.controller().syncResource(R::orders, { .prioritizeFailed = true }));
    f.settle([&] { return f.requests().contains(u"GET /customers") && !f.syncState().isSyncing(); });
    QStringList requests = f.requests();
    EXPECT_EQ(requests.mid(0, 2),
        (QStringList { QStringLiteral("POST /expenses"), QStringLiteral("POST /customers") }));
    requests.sort();
    EXPECT_EQ(requests.mid(0, 2),
        (QStringList { QStringLiteral("GET /customers"), QStringLiteral("GET /orders") }));
    EXPECT_EQ(f.syncState().resource(R::orders).errorMessage, std::nullopt);
    EXPECT_EQ(f.queuedWrites().size(), 1u);

    // It is over: neither Retry nor a refresh sends it again.
    f.session.sandbox.service().requestLog().clear();
    run(f.controller().retryFailedFirst());
    EXPECT_EQ(f.requestCount(QStringLiteral("POST /customers")), 0);
    EXPECT_EQ(f.queuedWrites().size(), 1u);
}

TEST_F(AppSyncControllerTest, BackOnlineRetriesFailedWritesFirstThenPullsEverything)
{
    start("9847000008", 5);
    f.connectivity->change({ ConnectivityKind::none });
    EXPECT_TRUE(f.syncState().isOffline);
    f.takeServiceDown();
    run(f.queue()->enqueue(
        f.owner(), {}, QStringLiteral("POST"), QStringLiteral("/expenses"), queuedExpense));
    run(f.controller().syncResource(R::orders)); // no network at all: nothing happens
    f.bringServiceBack();
    f.session.sandbox.service().requestLog().clear();

    f.connectivity->change({ ConnectivityKind::wifi });
    EXPECT_FALSE(f.syncState().isOffline);
    settleAfter(6); // the write, then the five resources
    const QStringList requests = f.requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.first(), u"POST /expenses");
    EXPECT_EQ(requests.count(u"POST /expenses"), 1);
    EXPECT_TRUE(requests.contains(u"GET /orders"));
    EXPECT_TRUE(f.queuedWrites().empty());

    // Between two online kinds: a stale pass, which finds only the dashboard due.
    f.session.sandbox.service().requestLog().clear();
    f.connectivity->change({ ConnectivityKind::ethernet });
    settleAfter(1);
    EXPECT_EQ(f.requests(), QStringList { QStringLiteral("GET /dashboard/agent") });
}

// An expense saved offline waits in the queue; the line comes back slow. The
// replay of the connectivity change, the one of the service's first answer,
// the timer's pass and the enqueue of another write all start while the
// expense is on its way: it is sent once.
TEST_F(AppSyncControllerTest, EveryReplayStartedWhileAQueuedWriteIsOnItsWaySendsItOnce)
{
    start("9847000002", 8);
    const ProviderSubscription replaying
        = f.session.container.listen(offlineQueueReplayProvider, [](const auto&, const auto&) {});
    SandboxService& service = f.session.sandbox.service();
    f.connectivity->change({ ConnectivityKind::none });
    f.takeServiceDown();
    run(f.queue()->enqueue(
        f.owner(), {}, QStringLiteral("POST"), QStringLiteral("/expenses"), queuedExpense));
    f.bringServiceBack();
    service.requestLog().clear();
    service.setOverride(QStringLiteral("/api/v1/expenses"), ResponseOverride::hold(), "POST");

    f.connectivity->change({ ConnectivityKind::wifi });
    f.settle([&] { return f.requestCount(QStringLiteral("POST /expenses")) == 1; });
    test::runTask(f.session.container.read(apiClientProvider)
                      ->get<Json>(QStringLiteral("/customers"), [](const Json& data) { return data; }));
    f.clock.advance(AppSyncController::timerInterval);
    auto enqueueing = f.queue()->enqueue(f.owner(), {}, QStringLiteral("POST"), QStringLiteral("/customers"),
        Json { { "name", "Anu" }, { "mobile_number", "9847055555" } });
    // Whatever reaches the service from here on is answered.
    f.settle([&] {
        service.releaseHeldAnswers();
        return f.queuedWrites().empty() && !f.syncState().isSyncing();
    });
    test::runTask(std::move(enqueueing));
    EXPECT_EQ(f.requestCount(QStringLiteral("POST /expenses")), 1);
}

TEST_F(AppSyncControllerTest, APullThatCannotReachTheServiceIsNotAFreshSync)
{
    start("9847000002", 8);
    const ResourceSyncState before = f.syncState().resource(R::customers);
    f.session.sandbox.service().setOverride(
        QStringLiteral("/api/v1/customers"), sandbox::ResponseOverride::closeConnection());
    f.clock.advance(seconds(1));
    run(f.controller().syncResource(R::customers));
    const ResourceSyncState after = f.syncState().resource(R::customers);
    EXPECT_EQ(after.lastSyncedAt, before.lastSyncedAt);
    EXPECT_TRUE(after.errorMessage.has_value());
    EXPECT_TRUE(f.syncState().isOffline);

    f.session.sandbox.service().clearOverrides();
    f.clock.advance(seconds(1));
    run(f.controller().syncResource(R::customers));
    EXPECT_EQ(f.syncState().resource(R::customers).lastSyncedAt, f.clock.now());
    EXPECT_FALSE(f.syncState().isOffline);
}

// A screen's own request that gets no answer marks the device offline at once,
// with no pull in between; a refused request is an answer and marks nothing; the
// next answer clears it.
TEST_F(AppSyncControllerTest, TheFirstRequestWithoutAnAnswerMarksTheDeviceOffline)
{
    start("9847000002", 8);
    const auto ask = [&] {
        const DataParser<Json> unchanged = [](const Json& data) { return data; };
        auto asking = f.session.container.read(apiClientProvider)->get<Json>(u"/customers"_qs, unchanged);
        try {
            test::runTask(std::move(asking));
        } catch (const AppApiException&) { }
    };
    f.session.sandbox.service().setOverride(
        u"/api/v1/customers"_qs, ResponseOverride::answer(sandbox::SandboxReply::empty(500)));
    ask();
    EXPECT_FALSE(f.syncState().isOffline);

    f.session.sandbox.service().clearOverrides();
    f.takeServiceDown();
    ask();
    EXPECT_TRUE(f.syncState().isOffline);
    EXPECT_FALSE(f.syncState().isSyncing());

    f.bringServiceBack();
    ask();
    EXPECT_FALSE(f.syncState().isOffline);
}

// Only a pull that gets no answer at all marks the device offline. A pull that
// fails otherwise fails as a pull (its error kept, no fresh success) and leaves
// the device online; and whatever marked it, the next answered request of the
// run (here another path's) says the device is online.
TEST_F(AppSyncControllerTest, OnlyAPullWithoutAnAnswerMarksTheDeviceOffline)
{
    start("9847000002", 8);
    sandbox::SandboxService& service = f.session.sandbox.service();
    const auto refuseStoredOrders = [&](bool refuse) {
        run(f.database()->connection().run([refuse](sql::Session& session) {
            session.executeSchema(refuse ? "CREATE TEMP TRIGGER refuse_orders BEFORE INSERT ON local_orders "
                                           "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"
                                         : "DROP TRIGGER refuse_orders");
        }));
    };
    const Json unreadableData { { "status", true }, { "code", 100 }, { "message", "" },
        { "data", "not a list of orders" } };
    struct Row {
        const char* fault;
        std::function<void()> make;
        std::function<void()> mend;
        bool offlineAfterThePull;
    };
    const std::vector<Row> rows {
        { "no answer",
            [&] { service.setOverride(u"/api/v1/orders"_qs, ResponseOverride::closeConnection()); },
            [&] { service.clearOverrides(); }, true },
        { "an unreadable 200",
            [&] {
                service.setOverride(u"/api/v1/orders"_qs,
                    ResponseOverride::answer(sandbox::SandboxReply::json(200, unreadableData)));
            },
            [&] { service.clearOverrides(); }, false },
        { "a 503",
            [&] {
                service.setOverride(
                    u"/api/v1/orders"_qs, ResponseOverride::answer(sandbox::SandboxReply::empty(503)));
            },
            [&] { service.clearOverrides(); }, false },
        { "a failure of the local store", [&] { refuseStoredOrders(true); },
            [&] { refuseStoredOrders(false); }, false },
    };
    const auto askAnotherPath = [&] {
        const DataParser<Json> unchanged = [](const Json& data) { return data; };
        auto asking = f.session.container.read(apiClientProvider)->get<Json>(u"/expenses"_qs, unchanged);
        test::runTask(std::move(asking));
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        ASSERT_FALSE(f.syncState().isOffline);
        const ResourceSyncState before = f.syncState().resource(R::orders);
        row.make();
        f.clock.advance(seconds(1));
        run(f.controller().syncResource(R::orders));
        const ResourceSyncState after = f.syncState().resource(R::orders);
        EXPECT_EQ(after.lastSyncedAt, before.lastSyncedAt) << "a failed pull is no fresh success";
        EXPECT_TRUE(after.errorMessage.has_value());
        EXPECT_EQ(f.syncState().isOffline, row.offlineAfterThePull);

        askAnotherPath();
        EXPECT_FALSE(f.syncState().isOffline) << "after the next answered request";
        row.mend();
    }
}

TEST_F(AppSyncControllerTest, KnownToBeOfflineTheScreensOpeningsTryNoPullAndRaiseNoToast)
{
    start("9847000002", 8);
    f.takeServiceDown();
    run(f.controller().syncResource(R::orders));
    ASSERT_TRUE(f.syncState().isOffline);
    const std::size_t toasts = f.session.feedback.shown.size();
    ASSERT_GE(toasts, 1u) << "the failed pull says once that the service cannot be reached";

    for (const R resource : { R::orders, R::customers, R::expenses, R::agents, R::dashboard }) {
        run(f.controller().syncResourceIfStale(resource, std::chrono::milliseconds(0)));
    }
    EXPECT_EQ(f.session.feedback.shown.size(), toasts);
    EXPECT_FALSE(f.syncState().isSyncing());

    // The connection's return pulls; then the screens pull what is due again.
    f.bringServiceBack();
    f.connectivity->change({ ConnectivityKind::none });
    f.connectivity->change({ ConnectivityKind::wifi });
    f.settle([&] { return !f.syncState().isOffline && !f.syncState().isSyncing(); });
    f.session.sandbox.service().requestLog().clear();
    run(f.controller().syncResourceIfStale(R::orders, std::chrono::milliseconds(0)));
    EXPECT_GE(f.requestCount(u"GET /orders"_qs), 1);
}

TEST_F(AppSyncControllerTest, StoredLastSuccessesAreLoadedAndLocalDataIsFoundByRole)
{
    f.signIn(QStringLiteral("9847000002"));
    const auto database = f.database();
    const QDateTime earlier = f.clock.now().addSecs(-30);
    run(database->localSettings().upsert(LocalSettingsCompanion::insert(
        AppSyncController::lastSuccessKey(R::expenses), AppSyncController::lastSuccessText(earlier))));
    run(database->localSettings().upsert(LocalSettingsCompanion::insert(
        QStringLiteral("sync.orders.last_success_at"), QStringLiteral("yesterday"))));
    f.connectivity->results = { ConnectivityKind::none }; // keep the start from pulling
    f.controller();
    f.settle([&] { return f.syncState().resource(R::expenses).hasSyncedOnce; });
    EXPECT_EQ(f.syncState().resource(R::expenses).lastSyncedAt, earlier);
    EXPECT_FALSE(f.syncState().resource(R::orders).hasSyncedOnce);
    EXPECT_TRUE(f.syncState().isOffline);

    run(database->localDashboardSnapshots().upsert(LocalDashboardSnapshotsCompanion::insert(
        QStringLiteral("agent"), 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, earlier)));
    EXPECT_FALSE(test::runTask(f.controller().hasAnyLocalDataForRole(AppRole::admin)));
    EXPECT_TRUE(test::runTask(f.controller().hasAnyLocalDataForRole(AppRole::chef)));
    run(database->localExpenses().insert(LocalExpensesCompanion::insert(
        QStringLiteral("e1"), QStringLiteral("a1"), QStringLiteral("toll"), 40, earlier)));
    EXPECT_TRUE(test::runTask(f.controller().hasAnyLocalDataForRole(AppRole::admin)));
}

} // namespace
} // namespace dovrenta
