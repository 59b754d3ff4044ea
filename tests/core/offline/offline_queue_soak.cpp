// A long run, not part of ctest: 2,000 expenses recorded without a connection,
// then the service comes back. Every write must reach the service exactly once,
// the queue must end empty, and each expense must end as one local record.
//   build/dev/bin/soak_offline_queue
#include "core/database/sql/session.h"
#include "core/offline/temporary_id.h"
#include "features/expenses/data/expenses_repository.h"
#include "run_task.h"
#include "sync_fixture.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

constexpr int writes = 2000;

TEST(OfflineQueueSoak, TwoThousandWritesQueuedOfflineEachReachTheServiceOnce)
{
    test::SyncFixture f;
    f.signIn(QStringLiteral("9847000008")); // a delivery agent
    const QString agentId = QStringLiteral("3af15aa4-5f66-45a9-88c7-f8624e3b73a0");
    const auto database = f.database();
    const auto queue = f.queue();
    QElapsedTimer timer;
    timer.start();

    f.takeServiceDown();
    for (int index = 0; index < writes; ++index) {
        const QString localId = makeTemporaryId(u"expense");
        const auto storeLocally = [localId, agentId, amount = 100 + index, now = f.clock.now()](
                                      sql::Session& session) {
            session.insert(
                LocalExpensesCompanion::insert(localId, agentId, QStringLiteral("petrol"), amount, now));
        };
        const Json body { { "agent_id", agentId.toStdString() }, { "expense_type", "petrol" },
            { "amount", 100 + index }, { "notes", "soak " + std::to_string(index) } };
        test::runTask(queue->enqueue(
            f.owner(), storeLocally, QStringLiteral("POST"), QStringLiteral("/expenses"), body, localId));
    }
    ASSERT_EQ(test::runTask(queue->pendingCount()), writes);
    qInfo() << "queued" << writes << "writes offline in" << timer.restart() << "ms";

    f.bringServiceBack();
    f.clock.advance(std::chrono::seconds(15)); // every write waited out its first back-off
    test::runTask(queue->replay(f.owner()), std::chrono::minutes(20));
    qInfo() << "replayed in" << timer.restart() << "ms";

    EXPECT_EQ(test::runTask(queue->pendingCount()), 0);
    std::vector<int> received(writes, 0);
    for (const sandbox::SandboxRequest& request : f.session.sandbox.service().requestLog().entries()) {
        if (request.method == "POST" && request.path.endsWith(u"/expenses")) {
            const QString notes = json::readText(request.json().value_or(Json()), "notes");
            const int index = notes.mid(5).toInt();
            ASSERT_TRUE(index >= 0 && index < writes) << notes.toStdString();
            ++received[std::size_t(index)];
        }
    }
    EXPECT_EQ(std::count(received.begin(), received.end(), 1), writes);

    // Each local expense now has the service's id; a pull finds them all, once each.
    test::runTask(
        f.session.container.read(expensesRepositoryProvider)->syncExpenses(), std::chrono::minutes(5));
    const auto local = test::runTask(database->localExpenses().select().get());
    EXPECT_EQ(local.size(), std::size_t(writes));
    EXPECT_TRUE(std::all_of(local.begin(), local.end(),
        [](const LocalExpense& expense) { return !expense.id.startsWith(u"expense_"); }));
}

} // namespace
} // namespace dovrenta
