#include "core/api/api_client_provider.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/pos_table_lock_controller.h"
#include "pos_devices.h"
#include "realtime_routes.h"
#include "run_task.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using namespace std::chrono_literals;

// Two lock controllers of one restaurant: the waiter's on the first device,
// the manager's on the second.
class PosTableLocksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table = devices.table(0);
        lockPath = u"POST /pos/tables/" + table + u"/lock";
        waiterState();
        managerState();
        // Both poll at once and subscribe the restaurant's lock channel.
        devices.f.settle([this] {
            return devices.f.requestCount(QStringLiteral("GET /pos/table-locks")) >= 2
                && subscriptions() == 2;
        });
    }

    PosTableLockController& waiter()
    {
        return devices.first().read(posTableLockControllerProvider.notifier());
    }
    PosTableLockController& manager()
    {
        return devices.second().read(posTableLockControllerProvider.notifier());
    }
    PosTableLockState waiterState() { return devices.first().read(posTableLockControllerProvider); }
    PosTableLockState managerState() { return devices.second().read(posTableLockControllerProvider); }

    int subscriptions()
    {
        const QString channel
            = sandbox::tableLocksChannel(devices.f.session.sandbox.service().store().tenants().front().id);
        int count = 0;
        for (const auto& received : devices.f.session.sandbox.service().pusher().receivedFrames()) {
            count += json::readText(received.frame, "event") == u"pusher:subscribe"
                && json::readText(json::readObject(received.frame, "data"), "channel") == channel;
        }
        return count;
    }

    int polls() { return devices.f.requestCount(QStringLiteral("GET /pos/table-locks")); }

    // Moves the fake clock and waits for the polls it started on the devices
    // that poll (both unless told otherwise; one every 5 s).
    void advance(std::chrono::seconds step, int polling = 2)
    {
        const int expected = polls() + polling * int(step / 5s);
        devices.f.clock.advance(step);
        devices.f.settle([this, expected] { return polls() >= expected; });
    }

    // The waiter on the first device works the till too.
    test::PosDevices devices { QStringLiteral("9847000005"), { QStringLiteral("receptionist") } };
    QString table;
    QString lockPath;
};

TEST_F(PosTableLocksTest, SessionIdsAreMadeOfTimeAndARandomNumber)
{
    static const QRegularExpression form(QStringLiteral("^pos-[0-9]+-[0-9a-f]{1,8}$"));
    EXPECT_TRUE(form.match(waiterState().sessionId).hasMatch()) << waiterState().sessionId.toStdString();
    EXPECT_NE(waiterState().sessionId, managerState().sessionId);
}

TEST_F(PosTableLocksTest, OneDeviceHoldsATableTheOtherSeesItsOwnerUntilItIsGivenBack)
{
    ASSERT_TRUE(test::runTask(waiter().acquire(table)));
    EXPECT_EQ(waiterState().ownedTableId, table);
    EXPECT_TRUE(waiterState().isOwned(table));

    // The live event shows the owner on the other device at once.
    devices.f.settle([this] { return managerState().lockFor(table).has_value(); });
    EXPECT_EQ(managerState().lockFor(table)->displayOwner(), u"Rahul Varghese (EMP-005)");
    EXPECT_TRUE(managerState().isLockedByOther(table));
    EXPECT_FALSE(test::runTask(manager().acquire(table)));
    EXPECT_EQ(devices.f.requestCount(lockPath), 1);

    // Renewed every 10 s while held.
    advance(10s);
    devices.f.settle([this] { return devices.f.requestCount(lockPath) == 2; });
    advance(10s);
    devices.f.settle([this] { return devices.f.requestCount(lockPath) == 3; });
    EXPECT_EQ(waiterState().ownedTableId, table);
    EXPECT_FALSE(waiterState().isSyncPending);

    test::runTask(waiter().release());
    EXPECT_FALSE(waiterState().ownedTableId);
    EXPECT_EQ(devices.f.requestCount(u"POST /pos/tables/" + table + u"/unlock"), 1);
    devices.f.settle([this] { return !managerState().lockFor(table); });

    // No renewal for a table given back.
    advance(20s);
    EXPECT_EQ(devices.f.requestCount(lockPath), 3);
    EXPECT_TRUE(test::runTask(manager().acquire(table)));
    EXPECT_EQ(managerState().ownedTableId, table);
}

TEST_F(PosTableLocksTest, AnExpiredLockFreesTheTableThroughPollingAndThroughTheLiveEvent)
{
    ASSERT_TRUE(test::runTask(waiter().acquire(table)));
    devices.f.settle([this] { return managerState().lockFor(table).has_value(); });

    // Polling: the service forgets the lock without a word; the next poll shows the table free.
    const Json forgotten = devices.pos().locks.value(table);
    devices.pos().locks.clear();
    advance(5s);
    devices.f.settle([this] { return !managerState().lockFor(table) && !waiterState().ownedTableId; });
    EXPECT_FALSE(waiterState().conflictTableId);

    // The live event of that lock arrives late, after the poll: it does not pass for a lock
    // held, so taking the table again asks the service.
    const QString tenantId = devices.f.session.sandbox.service().store().tenants().front().id;
    devices.f.session.sandbox.service().pusher().publish(sandbox::tableLocksChannel(tenantId),
        QStringLiteral("table.locked"),
        Json { { "dining_table_id", table.toStdString() }, { "lock", forgotten } });
    devices.f.settle([this] { return waiterState().lockFor(table).has_value(); });

    // The live event: the lock was last renewed 31 s ago; the next request of any device
    // ends it and both devices hear "table.lock_expired" before they poll again.
    ASSERT_TRUE(test::runTask(waiter().acquire(table)));
    devices.f.settle([this] { return managerState().lockFor(table).has_value(); });
    const QDateTime stale = devices.f.clock.now().addSecs(-31);
    devices.pos().locks[table]["last_heartbeat_at"] = stale.toString(Qt::ISODateWithMs).toStdString();
    const int pollsBefore = polls();
    test::runTask(devices.second()
                      .read(apiClientProvider)
                      ->get<Json>(QStringLiteral("/pos/bootstrap"), [](const Json& data) { return data; }));
    devices.f.settle([this] { return !managerState().lockFor(table) && !waiterState().ownedTableId; });
    EXPECT_EQ(waiterState().conflictTableId, table);
    EXPECT_FALSE(managerState().conflictTableId);
    EXPECT_EQ(polls(), pollsBefore);
}

// A table given back and taken again at once (an order sent, then edited): the
// live event of the first lock's end may arrive after the second lock is held.
TEST_F(PosTableLocksTest, TheLateEndOfAnEarlierLockLeavesTheTableTakenAgainHeld)
{
    ASSERT_TRUE(test::runTask(waiter().acquire(table)));
    const Json earlier = devices.pos().locks.value(table);
    test::runTask(waiter().release());
    devices.f.settle([this] { return !managerState().lockFor(table); });
    ASSERT_TRUE(test::runTask(waiter().acquire(table)));
    devices.f.settle([this] { return managerState().lockFor(table).has_value(); });

    const QString tenantId = devices.f.session.sandbox.service().store().tenants().front().id;
    const auto publish = [&](const char* event, const QString& tableId, const Json& lock) {
        devices.f.session.sandbox.service().pusher().publish(sandbox::tableLocksChannel(tenantId),
            QString::fromUtf8(event),
            Json { { "dining_table_id", tableId.toStdString() }, { "lock", lock } });
    };
    for (const char* event : { "table.locked", "table.unlocked", "table.lock_expired" }) {
        publish(event, table, earlier);
    }
    // Events arrive in order: once a later one is heard, the late ones were too.
    const QString other = devices.table(1);
    Json marker = earlier;
    marker["id"] = "lock-marker";
    marker["dining_table_id"] = other.toStdString();
    publish("table.locked", other, marker);
    devices.f.settle([this, &other] { return waiterState().lockFor(other).has_value(); });
    EXPECT_EQ(waiterState().ownedTableId, table);
    EXPECT_FALSE(waiterState().conflictTableId);
    EXPECT_EQ(test::runTask(waiter().ensureOwned(table)), PosTableHold::held);

    // The end of the lock held now still frees the table.
    publish("table.unlocked", table, devices.pos().locks.value(table));
    devices.f.settle([this] { return !waiterState().ownedTableId && !waiterState().lockFor(table); });
    EXPECT_FALSE(waiterState().conflictTableId);
}

TEST_F(PosTableLocksTest, RenewalsStopWhenTheServiceRefusesThemAndAtSignOut)
{
    ASSERT_TRUE(test::runTask(manager().acquire(table)));
    // Another session took the table over on the service.
    devices.pos().locks[table]["session_id"] = "pos-1-abc";
    EXPECT_EQ(test::runTask(manager().ensureOwned(table)), PosTableHold::refused);
    EXPECT_FALSE(managerState().ownedTableId);
    EXPECT_EQ(managerState().conflictTableId, table);
    EXPECT_EQ(managerState().lastError, u"This table is being served by Fathima Rahman (EMP-003).");
    const int refused = devices.f.requestCount(lockPath);
    advance(10s);
    EXPECT_EQ(devices.f.requestCount(lockPath), refused);

    const QString other = devices.table(1);
    ASSERT_TRUE(test::runTask(waiter().acquire(other)));
    devices.first().read(authControllerProvider.notifier()).setState(std::nullopt);
    EXPECT_FALSE(waiterState().ownedTableId);
    advance(10s, 1);
    EXPECT_EQ(devices.f.requestCount(u"POST /pos/tables/" + other + u"/lock"), 1);
}

// The tables screen or the POS made the controller, which lives on: while
// nobody is signed in on that device it asks nothing, so no refusal of the
// service can end the session of the member who signs in next.
TEST_F(PosTableLocksTest, NothingIsPolledWhileNobodyIsSignedInAndTheNextMemberStaysSignedIn)
{
    test::runTask(devices.first().read(authControllerProvider.notifier()).signOut());
    const int before = polls();
    advance(15s, 1);
    EXPECT_EQ(polls(), before + 3) << "only the manager's device polls";

    // The waiter signs in again while the code screen was open for a while.
    devices.f.session.signIn(QStringLiteral("9847000005"));
    devices.f.publishUser(QStringLiteral("9847000005"));
    advance(10s);
    ASSERT_TRUE(devices.first().read(authControllerProvider).has_value());
    EXPECT_TRUE(devices.f.session.feedback.messagesOf(FeedbackKind::warning).empty());
    EXPECT_TRUE(test::runTask(waiter().acquire(table)));
}

TEST_F(PosTableLocksTest, ARenewalThatDoesNotReachTheServiceKeepsTheTableAndSaysSo)
{
    ASSERT_TRUE(test::runTask(manager().acquire(table)));
    devices.f.takeServiceDown();
    EXPECT_EQ(test::runTask(manager().ensureOwned(table)), PosTableHold::unreachable);
    EXPECT_EQ(managerState().ownedTableId, table);
    EXPECT_TRUE(managerState().isSyncPending);
    EXPECT_FALSE(managerState().conflictTableId);
    // Nor is a table not held yet taken to be another's.
    const QString other = devices.table(1);
    EXPECT_EQ(test::runTask(manager().ensureOwned(other)), PosTableHold::unreachable);
    EXPECT_FALSE(managerState().conflictTableId);

    // Once the service answers again the table is still this device's.
    devices.f.bringServiceBack();
    devices.f.settle([this] { return test::runTask(manager().ensureOwned(table)) == PosTableHold::held; });
    EXPECT_FALSE(managerState().isSyncPending);
    EXPECT_EQ(managerState().ownedTableId, table);
}

} // namespace
} // namespace dovrenta
