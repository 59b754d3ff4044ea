/*
 * Checks how live events become pulls of data. The first group feeds events and connection states
 * straight into a coordinator whose actions only append labels to a list, and fires its timers by
 * advancing a fake clock. The second group signs in to a sandbox service, publishes on its channel
 * and counts the logged requests. There two kinds of time mix: messages and replies need settle()
 * to wait for them, while the coordinator's delay passes only when the test moves the clock.
 */
#include "core/realtime/app_realtime_refresh_coordinator.h"
#include "core/realtime/realtime_providers.h"
#include "features/auth/application/auth_controller.h"
#include "realtime_routes.h"
#include "run_task.h"
#include "sync_fixture.h"

#include <QTest>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using std::chrono::milliseconds;

// Builds an event with a payload such as {"domains": ["orders"]}. Starting from an explicit array
// keeps an empty list an array instead of null.
AppRealtimeEvent changed(std::initializer_list<const char*> domains, const char* name = "operations.changed")
{
    Json list = Json::array();
    for (const char* domain : domains) {
        list.push_back(domain);
    }
    return { QString::fromLatin1(name), Json { { "domains", list } } };
}

class AppRealtimeRefreshCoordinatorTest : public ::testing::Test {
protected:
    // The actions write to a list declared further down, so they may run only once the fixture is
    // fully built, and not while it is being destroyed.
    AppRealtimeRefreshCoordinator coordinator { {
        .syncResource = [this](SyncResource resource) { actions.push_back(toString(resource)); },
        .refreshKitchen = [this] { actions.push_back(QStringLiteral("kitchen")); },
        .refreshPos = [this] { actions.push_back(QStringLiteral("pos")); },
        .refreshPosDrafts = [this] { actions.push_back(QStringLiteral("drafts")); },
    } };
    test::FakeClock clock;
    QStringList actions;
};

// Every event that counts starts the 300 ms wait again. With events at 0 and 200 ms, nothing has
// happened at 499 ms and the flush comes at 500 ms, with each action run once.
TEST_F(AppRealtimeRefreshCoordinatorTest, ABurstIsFlushedOnce300MsAfterItsLastEvent)
{
    // Padding and capitals must not matter: " Orders " still leads to the orders pull.
    coordinator.handle(changed({ " Orders ", "BILLS" }));
    clock.advance(milliseconds(200));
    coordinator.handle(changed({ "kitchen" }));
    coordinator.handle(
        AppRealtimeEvent { QStringLiteral("table.locked"), Json { { "domains", { "orders" } } } });
    clock.advance(milliseconds(299));
    EXPECT_TRUE(actions.isEmpty());
    clock.advance(milliseconds(1));
    EXPECT_EQ(actions,
        (QStringList {
            QStringLiteral("SyncResource.orders"), QStringLiteral("kitchen"), QStringLiteral("pos") }));
    EXPECT_TRUE(coordinator.pendingDomains().isEmpty());
}

// Each row is flushed before the next begins, so no domain carries over. The star runs all five
// actions, domains that share an action do not repeat it, and "menu" or a payload without domains
// runs none.
TEST_F(AppRealtimeRefreshCoordinatorTest, EachDomainActsByItsRow)
{
    const struct {
        AppRealtimeEvent event;
        QStringList expected;
    } cases[] = {
        { changed({ "*" }, "app.catch_up"),
            { QStringLiteral("SyncResource.orders"), QStringLiteral("SyncResource.dashboard"),
                QStringLiteral("kitchen"), QStringLiteral("pos"), QStringLiteral("drafts") } },
        { changed({ "POS" }), { QStringLiteral("pos"), QStringLiteral("drafts") } },
        { changed({ "tables" }), { QStringLiteral("pos") } },
        { changed({ "deliveries", "reports" }),
            { QStringLiteral("SyncResource.orders"), QStringLiteral("SyncResource.dashboard") } },
        { changed({ "payments" }), { QStringLiteral("pos") } },
        { changed({ "menu" }), {} },
        { AppRealtimeEvent { QStringLiteral("operations.changed"), Json::object() }, {} },
    };
    for (const auto& c : cases) {
        actions.clear();
        coordinator.handle(c.event);
        clock.advance(AppRealtimeRefreshCoordinator::debounce);
        EXPECT_EQ(actions, c.expected) << c.event.data.dump();
    }
    // The event is still waiting for its flush when dispose() is called; a full second later, well
    // past the delay, it must not have run.
    coordinator.handle(changed({ "orders" }));
    coordinator.dispose();
    actions.clear();
    clock.advance(milliseconds(1000));
    EXPECT_TRUE(actions.isEmpty());
}

// Switching off pulls the boards at once, then once per interval; paused and refused behave alike.
TEST_F(AppRealtimeRefreshCoordinatorTest, WhileLiveUpdatesAreOffTheBoardsPullAtOnceThenPeriodically)
{
    const QStringList boards { QStringLiteral("SyncResource.orders"), QStringLiteral("kitchen"),
        QStringLiteral("pos"), QStringLiteral("drafts") };
    for (const LiveUpdates off : { LiveUpdates::paused, LiveUpdates::refused }) {
        actions.clear();
        coordinator.setLiveUpdates(off);
        EXPECT_EQ(actions, boards);
        clock.advance(AppRealtimeRefreshCoordinator::pausedPullInterval - milliseconds(1));
        EXPECT_EQ(actions, boards);
        clock.advance(milliseconds(1));
        EXPECT_EQ(actions, boards + boards);
        // Told again while off, half-way: the interval is not restarted.
        clock.advance(AppRealtimeRefreshCoordinator::pausedPullInterval / 2);
        // This falls at one and a half intervals. The next pull is still due at two, so the half
        // interval below is enough; a restarted timer would not fire until two and a half.
        coordinator.setLiveUpdates(off);
        clock.advance(AppRealtimeRefreshCoordinator::pausedPullInterval / 2);
        EXPECT_EQ(actions, boards + boards + boards);
        coordinator.setLiveUpdates(LiveUpdates::live);
        // Live again, so three intervals pass without a pull. They also make the last pull old
        // enough for the next state in the loop to pull immediately.
        clock.advance(AppRealtimeRefreshCoordinator::pausedPullInterval * 3);
        EXPECT_EQ(actions, boards + boards + boards);
    }
    coordinator.setLiveUpdates(LiveUpdates::paused);
    coordinator.dispose();
    // Drops the pull made by switching to paused, leaving only what might still run after
    // dispose().
    actions.clear();
    clock.advance(AppRealtimeRefreshCoordinator::pausedPullInterval * 2);
    EXPECT_TRUE(actions.isEmpty());
}

// A line that comes and goes pulls each board once a period, counting the
// catch-ups; a resume pulls at once whatever the period.
TEST_F(AppRealtimeRefreshCoordinatorTest, AFlappingLinePullsOnceAPeriod)
{
    const QStringList boards { QStringLiteral("SyncResource.orders"), QStringLiteral("kitchen"),
        QStringLiteral("pos"), QStringLiteral("drafts") };
    coordinator.handle(changed({ "*" }, "app.catch_up"));
    // The catch-up pulls the boards here, and the period is counted from this moment. The list is
    // cleared because the star also pulls the dashboard, which is not among the boards.
    clock.advance(AppRealtimeRefreshCoordinator::debounce);
    actions.clear();
    clock.advance(milliseconds(10000));
    // Ten seconds into the period the boards are still fresh, so neither switch to paused pulls
    // anything.
    coordinator.setLiveUpdates(LiveUpdates::paused);
    coordinator.setLiveUpdates(LiveUpdates::live);
    coordinator.setLiveUpdates(LiveUpdates::paused);
    EXPECT_TRUE(actions.isEmpty());
    // Ten seconds have already passed, so the remainder completes one period since the catch-up,
    // not since the pause.
    clock.advance(AppRealtimeRefreshCoordinator::pausedPullInterval - milliseconds(10000));
    EXPECT_EQ(actions, boards);
    // An explicit pull ignores the period and starts a new one: the next pull is due a full
    // interval from here.
    coordinator.pullNow();
    EXPECT_EQ(actions, boards + boards);
    clock.advance(AppRealtimeRefreshCoordinator::pausedPullInterval - milliseconds(1));
    EXPECT_EQ(actions, boards + boards);
    clock.advance(milliseconds(1));
    EXPECT_EQ(actions, boards + boards + boards);
}

// The whole road: the service's broadcast, the live channel, the coordinator
// and the sync controller's pull.
TEST(AppRealtimeRefreshTest, ABurstOfChangesLeadsToOnePullOfOrdersAndSignOutStopsTheChannel)
{
    test::SyncFixture f;
    f.signIn(QStringLiteral("9847000002"));
    f.controller();
    // The first sync has to finish before the log is cleared, or its late requests would be
    // counted with those of the burst.
    f.settle([&] { return f.requestCount(QStringLiteral("GET /customer-locations")) == 1; });
    f.settle([&] { return !f.syncState().isSyncing(); });
    f.session.sandbox.service().requestLog().clear();

    // Reading the provider while signed in yields the coordinator; after sign-out the same read
    // gives null.
    ASSERT_NE(f.session.container.read(appRealtimeCoordinatorProvider), nullptr);
    auto& pusher = f.session.sandbox.service().pusher();
    const QString channel
        = sandbox::operationsChannel(f.session.sandbox.service().store().tenants().front().id);
    // publish() returns how many connections it reached, so repeating a harmless ping until it
    // returns 1 shows that the subscription is in place. Changes published earlier could be lost.
    f.settle([&] { return pusher.publish(channel, QStringLiteral("ping.test"), Json::object()) == 1; });
    int changes = 0;
    QObject::connect(f.session.container.read(appRealtimeServiceProvider).get(),
        &AppRealtimeService::eventReceived, [&changes](const AppRealtimeEvent& event) {
            changes += event.event == u"operations.changed" ? 1 : 0;
        });
    for (int index = 0; index < 3; ++index) {
        pusher.publish(channel, QStringLiteral("operations.changed"), Json { { "domains", { "orders" } } });
    }
    // All three events must have arrived before the clock moves; otherwise a late one would start
    // a second wait and the burst would not end in one flush.
    f.settle([&] { return changes == 3; });
    f.clock.advance(milliseconds(300));
    f.settle([&] { return f.requestCount(QStringLiteral("GET /orders")) == 1; });
    f.settle([&] { return !f.syncState().isSyncing(); });
    // This is the only read since the log was cleared: three events became one pull, and no other
    // resource was fetched.
    EXPECT_EQ(f.requests().filter(QStringLiteral("GET ")), QStringList { QStringLiteral("GET /orders") });

    test::runTask(f.session.container.read(authControllerProvider.notifier()).signOut());
    EXPECT_EQ(f.session.container.read(appRealtimeCoordinatorProvider), nullptr);
    // Closing the connection takes a moment after sign-out, so the count is awaited.
    f.settle([&] { return pusher.openConnections() == 0; });
}

// A live "pos" change pulls the POS drafts, for a member who may use the POS only.
TEST(AppRealtimeRefreshTest, ALivePosChangePullsTheDraftsOfAMemberWhoUsesThePos)
{
    // Each pair holds the sign-in number and how many draft pulls a "pos" change should cause for
    // that member.
    const std::pair<const char*, int> members[] = { { "9847000003", 1 }, { "9847000007", 0 } };
    for (const auto& [number, pulls] : members) {
        // What the lambda below reads: it cannot capture a structured binding for every parser.
        const int expectedPulls = pulls;
        SCOPED_TRACE(number);
        // A new fixture per member keeps the session and the request log of one out of the other's
        // count.
        test::SyncFixture f;
        f.signIn(QString::fromLatin1(number));
        ASSERT_NE(f.session.container.read(appRealtimeCoordinatorProvider), nullptr);
        auto& pusher = f.session.sandbox.service().pusher();
        const QString channel
            = sandbox::operationsChannel(f.session.sandbox.service().store().tenants().front().id);
        f.settle([&] { return pusher.publish(channel, QStringLiteral("ping.test"), Json::object()) == 1; });
        pusher.publish(channel, QStringLiteral("operations.changed"), Json { { "domains", { "pos" } } });
        const auto coordinator = f.session.container.read(appRealtimeCoordinatorProvider);
        // The delay runs on the fake clock, so the domain must be pending before time is advanced;
        // moving the clock sooner would pass before there was anything to flush.
        f.settle([&] { return coordinator->pendingDomains().contains(QStringLiteral("pos")); });
        f.clock.advance(milliseconds(300));
        if (pulls > 0) {
            f.settle([&] { return f.requestCount(QStringLiteral("GET /pos/drafts")) == expectedPulls; });
        } else {
            // Where no pull is expected there is nothing to wait for, so a stray request gets 100
            // ms of real time to appear before the count is checked.
            QTest::qWait(100);
        }
        EXPECT_EQ(f.requestCount(QStringLiteral("GET /pos/drafts")), pulls);
    }
}

} // namespace
} // namespace dovrenta
