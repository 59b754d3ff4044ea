/*
 * Checks the rules beneath the queue: when a row may be sent again, how temporary ids are
 * numbered, and how requests for passes are merged. A request joins the running pass if that pass
 * belongs to the same member and covers its scope; otherwise it shares the next one, whose scope
 * grows to cover those who asked. The scheduler tests park their passes at a Hold, so the test
 * decides when a pass ends and what is asked for while it runs.
 */
#include "core/database/local_database_provider.h"
#include "core/offline/offline_queue_providers.h"
#include "core/offline/offline_retry_policy.h"
#include "core/offline/replay_scheduler.h"
#include "core/offline/temporary_id.h"
#include "fake_clock.h"
#include "features/tenant/application/tenant_controller.h"
#include "gate.h"
#include "http_session_fixture.h"
#include "run_task.h"

#include <gtest/gtest.h>

#include <coroutine>

namespace dovrenta {
namespace {

// Sets just the two fields that the checks below vary; the rest keeps its defaults.
QueuedApiAction rowTried(qint64 count, std::optional<QDateTime> lastTriedAt)
{
    QueuedApiAction row;
    row.retryCount = count;
    row.lastTriedAt = std::move(lastTriedAt);
    return row;
}

TEST(OfflineRetryPolicyTest, BackOffGrowsWithFailuresAndEndsAtFive)
{
    const QDateTime now(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);
    // A negative count is treated like 0, and from 5 on there is no automatic try.
    const struct {
        qint64 count;
        int waitSeconds; // -1: never sent automatically
    } cases[] = { { -1, 0 }, { 0, 0 }, { 1, 15 }, { 2, 60 }, { 3, 300 }, { 4, 900 }, { 5, -1 }, { 6, -1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        if (c.waitSeconds < 0) {
            // Even without a time of a last try, a count of 5 or more is not sent.
            EXPECT_FALSE(offline_retry::canReplayAutomatically(rowTried(c.count, std::nullopt), now));
            continue;
        }
        // A row without a time of a last try has nothing to wait for, so it is due even with a
        // count of 4.
        EXPECT_TRUE(offline_retry::canReplayAutomatically(rowTried(c.count, std::nullopt), now));
        // The end of the wait is included: with a count of 2, a try 60 s ago makes the row due,
        // while one 59 s ago, checked next, does not.
        EXPECT_TRUE(
            offline_retry::canReplayAutomatically(rowTried(c.count, now.addSecs(-c.waitSeconds)), now));
        if (c.waitSeconds > 0) {
            EXPECT_FALSE(offline_retry::canReplayAutomatically(
                rowTried(c.count, now.addSecs(1 - c.waitSeconds)), now));
        }
    }
    for (const int code : { 300, 301, 302, 303, 304, 900, 901 }) {
        EXPECT_TRUE(offline_retry::isRetryable(code)) << code;
    }
    // The neighbours 305, 899 and 902 fix where the retryable codes end.
    for (const int code : { 100, 200, 201, 210, 211, 212, 305, 310, 899, 902 }) {
        EXPECT_FALSE(offline_retry::isRetryable(code)) << code;
    }
}

TEST(OfflineRetryPolicyTest, TemporaryIdsGrowWithinOneMillisecond)
{
    test::FakeClock clock;
    const QString first = makeTemporaryId(u"queue");
    const QString second = makeTemporaryId(u"customer");
    // The number is the time in milliseconds times 1000, which leaves room for more ids in the
    // same millisecond. At 5 ms the first would be 5000 and the second 5001.
    EXPECT_EQ(first, u"queue_" + QString::number(clock.now().toMSecsSinceEpoch() * 1000));
    // mid(6) skips "queue_". The numbers run on across different prefixes, so two ids differ in
    // their number and not just in their prefix.
    EXPECT_EQ(second.mid(second.indexOf(u'_') + 1).toLongLong(), first.mid(6).toLongLong() + 1);
}

TEST(ReplaySchedulerTest, RequestsJoinTheRunningPassOrShareTheNextOne)
{
    auto scheduler = std::make_shared<ReplayScheduler>();
    std::vector<std::pair<QString, ReplayScope>> passes; // whose, and the scope of each pass that ran
    test::Hold hold;
    int finished = 0;
    // Plays one caller: asks for a pass, waits for the one that serves it and then counts itself
    // finished.
    const auto request
        = [&](ReplayScope scope, bool afterRunning, QString owner = u"anil"_qs) -> QCoro::Task<> {
        // Notes the scope handed over by the scheduler, which can be wider than the one this
        // caller asked for, and then stops at the hold. The length of passes is thus the number of
        // passes started.
        const ReplayScheduler::Pass pass = [&passes, &hold, owner](ReplayScope scope) -> QCoro::Task<> {
            passes.emplace_back(owner, scope);
            co_await hold.wait();
        };
        auto served = scheduler->request(owner, scope, afterRunning, pass);
        co_await std::move(served);
        ++finished;
    };

    auto automatic = request(ReplayScope::due, false);
    auto joining = request(ReplayScope::due, false); // served by the running pass
    auto unrefused = request(ReplayScope::unrefused, false); // needs a wider pass: the next one
    auto prioritized = request(ReplayScope::all, false); // shares it, which becomes prioritized
    auto afterQueueing = request(ReplayScope::due, true); // must see newer rows: the next one too
    // Five requests have been made, but the first pass is still held, so no second one may have
    // begun.
    EXPECT_EQ(passes.size(), 1u);
    hold.release();
    // The release ends the first pass for its two callers, and the next pass starts at once and
    // stops at the hold.
    EXPECT_EQ(finished, 2);
    // The requests for due, unrefused and all share one pass with the widest scope, all.
    EXPECT_EQ(passes,
        (std::vector<std::pair<QString, ReplayScope>> {
            { u"anil"_qs, ReplayScope::due }, { u"anil"_qs, ReplayScope::all } }));
    auto joiningPrioritized
        = request(ReplayScope::unrefused, false); // joins the prioritized pass now running
    auto anotherMember = request(ReplayScope::due, false, u"meera"_qs); // never joins a pass of someone else
    hold.release();
    // The two from before, the three that shared the second pass and the one that joined it while
    // it ran make 6. The other member's pass starts only now.
    EXPECT_EQ(finished, 6);
    EXPECT_EQ(passes.back(), (std::pair<QString, ReplayScope> { u"meera"_qs, ReplayScope::due }));
    hold.release();
    EXPECT_EQ(finished, 7);
    EXPECT_EQ(passes.size(), 3u);
    EXPECT_FALSE(scheduler->isRunning());
}

TEST(ReplaySchedulerTest, EveryRequestOfAPassGetsItsFailure)
{
    auto scheduler = std::make_shared<ReplayScheduler>();
    test::Hold hold;
    // Fails after the hold, so that both requests are attached to the pass before it throws.
    const ReplayScheduler::Pass failing = [&](ReplayScope) -> QCoro::Task<> {
        co_await hold.wait();
        throw std::runtime_error("offline");
    };
    int failures = 0;
    const auto request = [&]() -> QCoro::Task<> {
        try {
            auto served = scheduler->request(u"anil"_qs, ReplayScope::due, false, failing);
            co_await std::move(served);
        } catch (const std::runtime_error&) {
            ++failures;
        }
    };
    auto first = request();
    auto second = request();
    hold.release();
    // One release ends the one shared pass, and its error must reach the caller that joined as
    // well as the one that started it.
    EXPECT_EQ(failures, 2);
}

TEST(ReplaySchedulerTest, EachRestaurantKeepsOneSchedulerForTheWholeRun)
{
    test::SessionFixture session;
    // Reads the provider at each call, because the answer depends on the restaurant chosen at that
    // moment.
    const auto scheduler = [&] { return session.container.read(offlineQueueSchedulerProvider); };
    session.selectTenant(QStringLiteral("DOVR2026"));
    const auto first = scheduler();
    const auto firstDatabase = session.container.read(localDatabaseProvider);
    session.selectTenant(QStringLiteral("HALVRI01"));
    // Restaurants do not share a scheduler, so a pass in one does not hold up or absorb requests
    // of another.
    EXPECT_NE(scheduler(), first);

    // Left and chosen again: a new database object, but the passes of the
    // earlier one may still run, so the scheduler is the same.
    session.container.read(tenantControllerProvider.notifier()).setState(std::nullopt);
    session.selectTenant(QStringLiteral("DOVR2026"));
    EXPECT_NE(session.container.read(localDatabaseProvider), firstDatabase);
    EXPECT_EQ(scheduler(), first);
}

} // namespace
} // namespace dovrenta
