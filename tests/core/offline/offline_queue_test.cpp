/*
 * Drives the offline queue against a sandbox service and a clock that the tests move, then
 * compares the stored rows with the requests the sandbox logged. A write enters either through
 * enqueue, which stores the row and starts a pass at once, or through storeQueuedWrite, which only
 * stores it, so that several rows can be laid out before one pass. A pass then sends a row and
 * removes it, leaves it with a higher retry count, marks it refused or does not touch it. Service,
 * clock and session are shared through the fixture, so the order of taking the service down,
 * queueing and advancing time decides what a pass finds.
 */
#include "core/api/api_client_provider.h"
#include "core/api/app_api_exception.h"
#include "core/database/sql/session.h"
#include "core/offline/offline_queue_providers.h"
#include "core/offline/temporary_id.h"
#include "core/realtime/app_realtime_service.h"
#include "core/realtime/realtime_providers.h"
#include "core/storage/secure_token_storage_provider.h"
#include "features/auth/application/auth_controller.h"
#include "run_task.h"
#include "sync_fixture.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using std::chrono::seconds;

// A body the sandbox accepts. Tests that need a refusal post a customer with a blank name instead.
const Json expense { { "agent_id", "3af15aa4-5f66-45a9-88c7-f8624e3b73a0" }, { "expense_type", "petrol" },
    { "amount", 120 } };

class OfflineQueueTest : public ::testing::Test {
protected:
    // A signed-in member is needed first: rows are stored for an owner, and a pass without a token
    // sends nothing.
    void SetUp() override { f.signIn(QStringLiteral("9847000002")); }

    // Runs one pass to its end for the member signed in at the time of the call. An error that
    // ends the pass comes out of here as AppApiException. A prioritized pass ignores both the
    // back-off and the limit of five failures, but still leaves refused writes alone.
    void replay(bool prioritized = false) { test::runTask(f.queue()->replay(f.owner(), prioritized)); }

    test::SyncFixture f;
};

TEST_F(OfflineQueueTest, AWriteQueuedWithoutTheServiceWaitsOutItsBackOff)
{
    f.takeServiceDown();
    // The failed try inside enqueue is not thrown to the caller: the write is stored, which is
    // what was asked for. The method is given in lower case and must be stored in upper case.
    test::runTask(
        f.queue()->enqueue(f.owner(), {}, QStringLiteral("post"), QStringLiteral("/expenses"), expense));
    auto rows = f.queuedWrites();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].method, u"POST");
    EXPECT_EQ(rows[0].path, u"/expenses");
    EXPECT_EQ(rows[0].bodyJson, QString::fromStdString(json::dump(expense)));
    EXPECT_EQ(rows[0].retryCount, 1); // the pass of enqueue tried it at once
    EXPECT_EQ(rows[0].lastError, u"Could not connect. Check your internet connection and try again.");

    // Each further failure lengthens the wait: 15, 60, 300 and 900 s, then no automatic try at all.
    qint64 expected = 1;
    for (const int wait : { 15, 60, 300, 900 }) {
        // One second short of the wait, so for the first round 14 s after the last try. The pass
        // finds nothing due and must end without an error, although the service is down.
        f.clock.advance(seconds(wait - 1));
        EXPECT_NO_THROW(replay()) << "tried after " << wait - 1 << " s";
        EXPECT_EQ(f.queuedWrites()[0].retryCount, expected);
        f.clock.advance(seconds(1));
        // At exactly the full wait the write is due, and trying it throws because the service is
        // still down. Four rounds take the count from 1 to 5, and each failure starts the next
        // wait from the present time.
        EXPECT_THROW(replay(), AppApiException) << "not tried after " << wait << " s";
        EXPECT_EQ(f.queuedWrites()[0].retryCount, ++expected);
    }
    f.bringServiceBack();
    // Far beyond the longest wait of 900 s, so what holds the write back now is its count of 5 and
    // not the time.
    f.clock.advance(seconds(100000));
    replay();
    EXPECT_EQ(f.queuedWrites()[0].retryCount, 5);
    // The tries made while the service was down did not reach it, so its log holds no request for
    // them either.
    EXPECT_EQ(f.requestCount(QStringLiteral("POST /expenses")), 0);
    replay(true); // the session has expired meanwhile: the client renews it on the way
    EXPECT_TRUE(f.queuedWrites().empty());
    EXPECT_EQ(f.requestCount(QStringLiteral("POST /expenses")), 1);
}

TEST_F(OfflineQueueTest, AnAnswerOfTheServiceOrTheLiveChannelReplaysTheQueueAtOnceWhateverTheWaits)
{
    // Stored before the rows of the loop, so it stays at index 0 of the queue and the new rows
    // follow it.
    const QString refused
        = f.storeQueuedWrite(QStringLiteral("POST"), QStringLiteral("/customers"), Json { { "name", " " } });
    replay();
    // One refusal takes the count straight from 0 to 5, which stops automatic passes without any
    // waiting.
    ASSERT_EQ(f.queuedWrites().at(0).retryCount, 5) << "refused for good";
    // Nothing in the loop below calls replay. The passes come from this provider, which therefore
    // has to be listened to until the test ends.
    const ProviderSubscription replaying
        = f.session.container.listen(offlineQueueReplayProvider, [](const auto&, const auto&) {});
    // Builds a step that makes one GET and swallows a refusal. A refusal is still an answer, and
    // an answer is enough to show that the service can be reached.
    const auto request = [this](const char* path) {
        return [this, path] {
            try {
                test::runTask(
                    f.session.container.read(apiClientProvider)
                        ->get<Json>(QString::fromLatin1(path), [](const Json& data) { return data; }));
            } catch (const AppApiException&) { }
        };
    };
    struct Case {
        const char* name;
        std::function<void()> reach;
    };
    const Case cases[] = {
        { "a request that succeeds", request("/customers") },
        { "a request that the service refuses", request("/no-such-list") },
        { "the live channel connecting",
            [this] { f.session.container.read(appRealtimeServiceProvider)->start(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.takeServiceDown();
        // The failed try starts a wait of 15 s, and the clock is not moved afterwards. An ordinary
        // pass would therefore skip this write in the steps below.
        test::runTask(
            f.queue()->enqueue(f.owner(), {}, QStringLiteral("POST"), QStringLiteral("/expenses"), expense));
        ASSERT_EQ(f.queuedWrites().at(1).retryCount, 1) << "waits 15 s";
        // Five failures: no automatic pass sends it any more.
        f.storeQueuedWrite(
            QStringLiteral("POST"), QStringLiteral("/customers"), Json { { "name", "Anu" } }, 5);
        // The log is kept across the cases, so it is emptied to let the counts below cover one
        // case.
        f.session.sandbox.service().requestLog().clear();

        f.bringServiceBack();
        c.reach();
        // The pass runs by itself after the service was reached, so the test waits for its effect:
        // both sendable writes gone and the refused one left.
        f.settle([&] { return f.queuedWrites().size() == 1; });
        EXPECT_EQ(f.queuedWrites().at(0).id, refused) << "the refused write waits to be discarded";
        EXPECT_EQ(f.requestCount(QStringLiteral("POST /expenses")), 1);
        // A count of 2 would mean that the refused customer had been sent again along with the new
        // one. The GET of the first case has another method and is not counted here.
        EXPECT_EQ(f.requestCount(QStringLiteral("POST /customers")), 1);
    }
}

TEST_F(OfflineQueueTest, PassesGoOnAfterARefusalAndEndWhenTheServiceIsUnreachable)
{
    f.storeQueuedWrite(QStringLiteral("POST"), QStringLiteral("/expenses"), expense);
    const QString refused
        = f.storeQueuedWrite(QStringLiteral("POST"), QStringLiteral("/customers"), Json { { "name", " " } });
    // Placed behind the refused write, so that its leaving the queue shows the pass went on after
    // the refusal.
    f.storeQueuedWrite(QStringLiteral("POST"), QStringLiteral("/customers"), Json { { "name", "Anu" } });
    // A refusal concerns one write and not the connection, so the pass ends without throwing.
    replay();
    auto rows = f.queuedWrites();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, refused);
    EXPECT_EQ(rows[0].retryCount, 5); // refused for good at once
    EXPECT_TRUE(rows[0].lastError->startsWith(u"The customer's name is required."));
    // pendingCount still includes the refused write, while blockingCount leaves it out.
    EXPECT_EQ(test::runTask(f.queue()->pendingCount()), 1);
    EXPECT_EQ(test::runTask(f.queue()->blockingCount(f.owner().id)), 0);

    f.storeQueuedWrite(QStringLiteral("POST"), QStringLiteral("/expenses"), expense);
    const QString unanswered = f.storeQueuedWrite(
        QStringLiteral("POST"), QStringLiteral("/orders"), Json { { "items", Json::array() } });
    // Same body as the accepted expense before it. It stays behind only because the pass ends at
    // the order.
    const QString untouched
        = f.storeQueuedWrite(QStringLiteral("POST"), QStringLiteral("/expenses"), expense);
    // An answer that is no envelope: code 900, as when no answer comes.
    f.session.sandbox.service().setOverride(QStringLiteral("/api/v1/orders"),
        sandbox::ResponseOverride::answer(sandbox::SandboxReply::html(502, "<html>")));
    // Drops the requests of the first pass, so that the list compared below belongs to the second.
    f.session.sandbox.service().requestLog().clear();
    try {
        replay();
        // This records a failure without throwing, so the catch below sees errors of the pass and
        // nothing else.
        ADD_FAILURE() << "the pass should have failed";
    } catch (const AppApiException& error) {
        EXPECT_EQ(error.code(), app_error_code::noUsableAnswer);
    }
    // The refused customer is missing because it is not sent again, and the second expense because
    // the pass stopped before it.
    EXPECT_EQ(
        f.requests(), (QStringList { QStringLiteral("POST /expenses"), QStringLiteral("POST /orders") }));
    rows = f.queuedWrites();
    // Index 0 is still the refused customer, so the order is at 1 and the unsent expense at 2.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].id, unanswered);
    // A missing usable answer counts as one failure with a wait, unlike a refusal, which would set
    // the count to 5.
    EXPECT_EQ(rows[1].retryCount, 1);
    EXPECT_EQ(rows[2].id, untouched);
    EXPECT_EQ(rows[2].retryCount, 0);
    // No time of a last try may be set on a write that was not sent, or it would wait out a
    // back-off it has not earned.
    EXPECT_FALSE(rows[2].lastTriedAt.has_value());
}

TEST_F(OfflineQueueTest, AnAnswerNestedTooDeepEndsThePassAndKeepsTheWrite)
{
    f.storeQueuedWrite(QStringLiteral("POST"), QStringLiteral("/expenses"), expense);
    const int depth = 100000;
    // The text is complete JSON with matching braces. With a depth of 2 it would read
    // {"status":true,"code":100,"data":{"a":{"a":1}}}: two braces close the nested objects and the
    // last one closes the envelope.
    const QByteArray deep = R"({"status":true,"code":100,"data":)" + QByteArray(R"({"a":)").repeated(depth)
        + '1' + QByteArray(depth, '}') + '}';
    // The HTTP status and the envelope both report success, so the depth alone makes the answer
    // unusable.
    f.session.sandbox.service().setOverride(QStringLiteral("/api/v1/expenses"),
        sandbox::ResponseOverride::answer({ 200, "application/json", deep }));
    try {
        replay();
        ADD_FAILURE() << "the pass should have failed";
    } catch (const AppApiException& error) {
        EXPECT_EQ(error.code(), app_error_code::noUsableAnswer);
    }
    const auto rows = f.queuedWrites();
    ASSERT_EQ(rows.size(), 1u);
    // The write counts as failed once and not as refused, so a later pass can try it again.
    EXPECT_EQ(rows[0].retryCount, 1);
}

TEST_F(OfflineQueueTest, APrioritizedPassSendsFailedWritesFirstAndNeverARefusedOne)
{
    f.storeQueuedWrite(QStringLiteral("POST"), QStringLiteral("/customers"), Json { { "name", " " } });
    // Gets the blank name refused before the other two rows exist, so that both later passes meet
    // a write that is already refused.
    replay();
    ASSERT_TRUE(f.queuedWrites().at(0).lastError.has_value()) << "refused for good";
    f.session.sandbox.service().requestLog().clear();
    f.storeQueuedWrite(QStringLiteral("POST"), QStringLiteral("/customers"), Json { { "name", "First" } });
    // Its count of 5 equals that of the refused write, yet this one may still be sent by a
    // prioritized pass. The count alone therefore does not tell a refusal.
    f.storeQueuedWrite(
        QStringLiteral("POST"), QStringLiteral("/customers"), Json { { "name", "Exhausted" } }, 5);
    replay(true);
    // After the prioritized pass the refused write is the one left, and this wider kind of pass
    // skips it as well. The log must therefore stay at two entries.
    test::runTask(f.queue()->replayUnrefused(f.owner()));
    const auto& log = f.session.sandbox.service().requestLog().entries();
    ASSERT_EQ(log.size(), 2);
    // Stored after "First" but sent before it, because a prioritized pass takes writes that have
    // failed before untried ones.
    EXPECT_EQ(json::readText(log[0].json().value(), "name"), u"Exhausted");
    EXPECT_EQ(json::readText(log[1].json().value(), "name"), u"First");
}

// The queue names each write's record for the people who read it: from the
// write's body, else from the local row its path names; a delivery carries
// the collection it sends.
TEST_F(OfflineQueueTest, EachQueuedWriteNamesItsRecord)
{
    using Kind = QueuedRecord::Kind;
    // Gives order o-7 and customer c-1 a local row. Order o-8 gets none, so its record below has a
    // kind but no name.
    test::runTask(f.database()->localOrders().upsert(LocalOrdersCompanion::insert(u"o-7"_qs, u"ORD-7"_qs,
        u"Asha"_qs, u"9847000100"_qs, u"MG Road"_qs, 300, u"phoneCall"_qs, u"delivered"_qs, f.clock.now())));
    test::runTask(f.database()->localCustomers().upsert(
        LocalCustomersCompanion::insert(u"c-1"_qs, u"Anil Menon"_qs, u"9847011111"_qs, f.clock.now())));
    // Each entry pairs a queued path and body with the record expected for it. " Anil Menon "
    // comes back trimmed, "/customers/c-1" has no name in its body and takes it from the local
    // row, and an expense has a kind without a name.
    const struct {
        const char* path;
        Json body;
        QueuedRecord record;
    } writes[] = {
        { "/orders/o-7/delivered",
            Json { { "payment_collection_mode", "upi" }, { "store_amount_collected", 250.5 },
                { "personal_amount_collected", 49.5 } },
            { Kind::order, u"ORD-7"_qs } },
        { "/orders/o-8/status", Json { { "status", "delivered" } }, { Kind::order, {} } },
        { "/customers", Json { { "name", " Anil Menon " } }, { Kind::customer, u"Anil Menon"_qs } },
        { "/customers/c-1", Json { { "mobile_number", "9847022222" } },
            { Kind::customer, u"Anil Menon"_qs } },
        { "/customers/c-1/locations", Json { { "label", "Home" } }, { Kind::location, u"Home"_qs } },
        { "/agents", Json { { "name", "Ravi" } }, { Kind::staffMember, u"Ravi"_qs } },
        { "/expenses", expense, { Kind::expense, {} } },
        { "/catalog/items", Json::object(), { Kind::other, {} } },
    };
    // Stored in the order of the table, so that queued[i] belongs to writes[i] below.
    for (const auto& write : writes) {
        f.storeQueuedWrite(QStringLiteral("POST"), QString::fromLatin1(write.path), write.body);
    }
    const QList<QueuedWrite> queued = test::runTask(f.queue()->queuedWrites());
    ASSERT_EQ(queued.size(), qsizetype(std::size(writes)));
    for (qsizetype i = 0; i < queued.size(); ++i) {
        EXPECT_EQ(queued[i].record, writes[i].record) << writes[i].path;
        // Only the first entry carries amounts. The status change to "delivered" for o-8 is no
        // collection, since its body names no money.
        EXPECT_EQ(queued[i].collection.has_value(), i == 0) << writes[i].path;
    }
    // The amounts become whole paise: 250.5 gives 25050 and 49.5 gives 4950.
    EXPECT_EQ(queued[0].collection,
        (QueuedCollection { .byUpi = true, .storePaise = 25050, .personalPaise = 4950 }));
}

TEST_F(OfflineQueueTest, NothingIsSentWithoutATokenOrInTheDemoRestaurant)
{
    f.storeQueuedWrite(QStringLiteral("POST"), QStringLiteral("/expenses"), expense);
    // Only the stored tokens go; the owner stays known. The prioritized pass below must therefore
    // stop at the missing token and not at a missing member.
    test::runTask(f.session.container.read(secureTokenStorageProvider)->clear());
    replay(true);
    EXPECT_TRUE(f.session.sandbox.service().requestLog().isEmpty());
    // Having no token is not a failure of the write, so its count stays at 0 and no back-off
    // begins.
    EXPECT_EQ(f.queuedWrites()[0].retryCount, 0);

    f.signIn(QStringLiteral("9847100001"), QStringLiteral("HALVRI01"));
    try {
        // Unlike a service that is down, which enqueue absorbs, a read-only restaurant makes it
        // throw, and no row may be stored.
        test::runTask(
            f.queue()->enqueue(f.owner(), {}, QStringLiteral("POST"), QStringLiteral("/expenses"), expense));
        ADD_FAILURE() << "the demo restaurant accepted a change";
    } catch (const AppApiException& error) {
        EXPECT_EQ(error.code(), app_error_code::demoReadOnly);
        EXPECT_EQ(error.message(), u"Demo restaurant is read-only. Changes are disabled.");
    }
    EXPECT_EQ(test::runTask(f.queue()->pendingCount()), 0); // the demo restaurant's own database
}

TEST_F(OfflineQueueTest, PassesStartedTogetherSendEachWriteOnce)
{
    for (int index = 0; index < 5; ++index) {
        f.storeQueuedWrite(QStringLiteral("POST"), QStringLiteral("/customers"), Json { { "name", index } });
    }
    const auto queue = f.queue();
    // A QCoro task starts running when it is created, not when it is awaited. All four are
    // therefore under way together before the loop below waits for the first.
    std::vector<QCoro::Task<>> passes;
    passes.push_back(queue->replay(f.owner()));
    passes.push_back(queue->replay(f.owner(), true));
    // This write joins the queue while passes are already asked for, and must still be sent before
    // its own task ends.
    passes.push_back(queue->enqueue(
        f.owner(), {}, QStringLiteral("POST"), QStringLiteral("/customers"), Json { { "name", "late" } }));
    passes.push_back(queue->replay(f.owner()));
    for (auto& pass : passes) {
        test::runTask(std::move(pass));
    }
    // Five stored writes and the late one make 6. A row picked up by two passes would raise the
    // count.
    EXPECT_EQ(f.requestCount(QStringLiteral("POST /customers")), 6);
    EXPECT_TRUE(f.queuedWrites().empty());
}

TEST_F(OfflineQueueTest, ACountOfQueuedAndWaitingWritesFollowsTheTable)
{
    // Empty until the provider reports for the first time, so that "nothing reported yet" is not
    // mistaken for a count of 0. Declared before the subscriptions, these outlive the callbacks
    // that write to them.
    std::optional<int> pending;
    std::optional<int> failed;
    auto& container = f.session.container;
    const auto remember = [](std::optional<int>& target) {
        return [&target](const AsyncValue<int>&, const AsyncValue<int>& next) {
            // Without a value, as while loading, the last known count is kept.
            if (const int* count = next.valueOrNull()) {
                target = *count;
            }
        };
    };
    const auto pendingSubscription = container.listen(offlineQueueCountProvider, remember(pending));
    const auto failedSubscription = container.listen(failedOfflineQueueCountProvider, remember(failed));
    // Waits for the first report of both counts, so that later changes are seen as changes.
    f.settle([&] { return pending == 0 && failed == 0; });
    f.takeServiceDown();
    test::runTask(
        f.queue()->enqueue(f.owner(), {}, QStringLiteral("POST"), QStringLiteral("/expenses"), expense));
    f.settle([&] { return pending == 1 && failed == 1; });
    // A write without a body: "{}"; tried at once too, since the first one waits.
    test::runTask(f.queue()->enqueue(f.owner(), {}, QStringLiteral("DELETE"), QStringLiteral("/agents/x")));
    EXPECT_EQ(f.queuedWrites().back().bodyJson, u"{}");
    f.settle([&] { return pending == 2 && failed == 2; });
    // The failed count is read again when the table changes, not as time passes.
    f.clock.advance(seconds(15));
    // Writes to a table other than the queue's. Both writes have waited their 15 s by now, yet the
    // failed count stays at 2.
    test::runTask(f.database()->localSettings().upsert(
        LocalSettingsCompanion::insert(QStringLiteral("k"), QStringLiteral("v"))));
    EXPECT_EQ(failed, 2);

    // The service takes the expense and refuses the other for good: a
    // refused write waits for nothing and is not counted.
    f.bringServiceBack();
    // Prioritized, so that the result does not depend on which waits have run out.
    replay(true);
    const QList<QueuedWrite> left = test::runTask(f.queue()->queuedWrites());
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left[0].refused);
    // The provider's count drops to 0 although the refused row is still in the table, unlike
    // pendingCount, which includes such a row.
    f.settle([&] { return pending == 0; });
    EXPECT_EQ(pending, 0);
}

TEST_F(OfflineQueueTest, AWriteWhoseAnswerWasLostIsAppliedOnceWhenSentAgain)
{
    auto& service = f.session.sandbox.service();
    // Counts the expenses held by the service itself, read anew at each call. The local queue
    // cannot tell whether a write was applied.
    const auto appliedExpenses
        = [&] { return service.records().of(service.store().tenants().front()).expenses.size(); };
    // The service handles the POST but its answer is lost, so the queue sees a failure where the
    // service has already stored the expense.
    service.setOverride(QStringLiteral("/api/v1/expenses"), sandbox::ResponseOverride::loseAnswer(), "POST");
    test::runTask(
        f.queue()->enqueue(f.owner(), {}, QStringLiteral("POST"), QStringLiteral("/expenses"), expense));
    ASSERT_EQ(f.queuedWrites().size(), 1u);
    // Taken before the second try, to compare the key of both sends with the id of the row.
    const QByteArray rowId = f.queuedWrites()[0].id.toUtf8();
    EXPECT_EQ(appliedExpenses(), 1u);

    service.clearOverrides();
    // The lost answer counted as a failure and started a wait, so an ordinary pass would not send
    // the write yet.
    replay(true);
    EXPECT_TRUE(f.queuedWrites().empty());
    EXPECT_EQ(appliedExpenses(), 1u);
    const QList<sandbox::SandboxRequest> sent = f.session.sandbox.requestsTo(QStringLiteral("/expenses"));
    ASSERT_GE(sent.size(), 2);
    for (const sandbox::SandboxRequest& request : sent) {
        // The key is the row's id, which stays the same from one try to the next. A key made anew
        // for each send would look like a second expense.
        EXPECT_EQ(request.header("Idempotency-Key"), rowId);
    }
}

TEST_F(OfflineQueueTest, ALocalChangeAndItsQueuedWriteAreStoredTogetherOrNotAtAll)
{
    // With the service down, a write that was stored stays in the queue and can be counted.
    f.takeServiceDown();
    const auto database = f.database();
    // Makes inserts into the queue table fail inside SQLite. A TEMP trigger is visible only to the
    // connection that made it, so it is set through the database's own connection.
    const auto refuseQueueInserts = [&](bool refuse) {
        auto changed = database->connection().run([refuse](sql::Session& session) {
            session.executeSchema(refuse
                    ? "CREATE TEMP TRIGGER refuse_queue BEFORE INSERT ON queued_api_actions "
                      "BEGIN SELECT RAISE(ABORT, 'the queue is full'); END"
                    : "DROP TRIGGER refuse_queue");
        });
        test::runTask(std::move(changed));
    };
    struct Case {
        const char* name;
        bool localChangeFails;
        bool queueInsertFails;
    };
    const Case cases[] = {
        { "both succeed", false, false },
        { "the local change fails", true, false },
        { "the queue insert fails", false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString localId = makeTemporaryId(u"expense");
        // Captures copies, so the change does not depend on the state of the loop when it runs.
        const auto storeLocally
            = [localId, fails = c.localChangeFails, now = f.clock.now()](sql::Session& session) {
                  session.insert(LocalExpensesCompanion::insert(
                      localId, json::readText(expense, "agent_id"), QStringLiteral("petrol"), 120, now));
                  // Thrown after the insert on purpose: the expense is already written in the
                  // transaction, so finding no row later proves a rollback.
                  if (fails) {
                      throw std::runtime_error("the local change failed");
                  }
              };
        // The write of the first case stays in the queue, so the cases compare the growth and not
        // the size.
        const std::size_t queuedBefore = f.queuedWrites().size();
        if (c.queueInsertFails) {
            refuseQueueInserts(true);
        }
        const bool succeeds = !c.localChangeFails && !c.queueInsertFails;
        auto enqueued = f.queue()->enqueue(
            f.owner(), storeLocally, QStringLiteral("POST"), QStringLiteral("/expenses"), expense, localId);
        if (succeeds) {
            EXPECT_NO_THROW(test::runTask(std::move(enqueued)));
        } else {
            EXPECT_THROW(test::runTask(std::move(enqueued)), std::exception);
        }
        if (c.queueInsertFails) {
            // The trigger outlives the failed transaction and would refuse later inserts too, so
            // it is dropped once the enqueue has ended.
            refuseQueueInserts(false);
        }
        EXPECT_EQ(f.queuedWrites().size() - queuedBefore, succeeds ? 1u : 0u);
        auto local = database->localExpenses().select().where(LocalExpenses::id.equals(localId)).count();
        EXPECT_EQ(test::runTask(std::move(local)), succeeds ? 1 : 0);
    }
}

TEST_F(OfflineQueueTest, AWriteGoesOutOnlyInTheSessionOfTheMemberWhoQueuedIt)
{
    const QString admin = QStringLiteral("9847000002");
    const QString waiter = QStringLiteral("9847000005");
    // Signs the present member out before the next one signs in. The log is cleared last, so that
    // the requests of signing out and in are not taken for writes of the queue.
    const auto switchTo = [&](const QString& member) {
        test::runTask(f.session.container.read(authControllerProvider.notifier()).signOut());
        f.session.signIn(member);
        f.publishUser(member);
        f.session.sandbox.service().requestLog().clear();
    };
    // Taken before the switch, because owner() follows the member who is signed in.
    const QueueOwner queuedBy = f.owner();
    f.storeQueuedWrite(QStringLiteral("POST"), QStringLiteral("/expenses"), expense);

    // The next member on this device neither sends it nor waits for it.
    switchTo(waiter);
    replay();
    EXPECT_TRUE(f.requests().isEmpty());
    EXPECT_EQ(test::runTask(f.queue()->blockingCount(f.owner().id)), 0);
    // The list shows writes of other members too, although they neither go out nor block in this
    // session.
    const QList<QueuedWrite> waiting = test::runTask(f.queue()->queuedWrites());
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_EQ(waiting[0].owner, queuedBy);

    // Back in the session of the member who queued it, it goes out under that member.
    switchTo(admin);
    replay();
    const auto sent = f.session.sandbox.requestsTo(QStringLiteral("/expenses"));
    ASSERT_EQ(sent.size(), 1);
    // The token is read after signing in again, so the write goes out with the present session's
    // token and not with the one in use when it was queued.
    EXPECT_EQ(sent[0].header("Authorization"),
        "Bearer " + f.session.secret(QStringLiteral("access_token"))->toUtf8());
    EXPECT_TRUE(f.queuedWrites().empty());
}

TEST_F(OfflineQueueTest, ASessionThatEndsDuringAPassLeavesTheRestAsItWas)
{
    for (int write = 0; write < 3; ++write) {
        f.storeQueuedWrite(QStringLiteral("POST"), QStringLiteral("/expenses"), expense);
    }
    // The session ended on the service: the write is refused and so is the renewal.
    for (const char* path : { "/api/v1/expenses", "/api/v1/auth/refresh" }) {
        // Both paths have to answer 401. If the renewal succeeded, the client could go on with a
        // new token, as it does for an expired session.
        f.session.sandbox.service().setOverride(QString::fromLatin1(path),
            sandbox::ResponseOverride::answer(sandbox::SandboxReply::json(
                401, Json { { "status", false }, { "code", 210 }, { "message", "Signed out." } })));
    }
    try {
        replay();
        ADD_FAILURE() << "the pass should end with the session";
    } catch (const AppApiException& error) {
        EXPECT_EQ(error.code(), app_error_code::notSignedIn);
    }
    // One request for three writes: the pass ends at the first, since the others would meet the
    // same ended session.
    EXPECT_EQ(f.requestCount(QStringLiteral("POST /expenses")), 1);
    const QList<QueuedWrite> writes = test::runTask(f.queue()->queuedWrites());
    ASSERT_EQ(writes.size(), 3);
    for (const QueuedWrite& write : writes) {
        EXPECT_FALSE(write.refused);
    }
    for (const QueuedApiAction& row : f.queuedWrites()) {
        // The end of a session says nothing about the write, so even the one that was sent keeps
        // its count of 0 and can go out after the next sign-in.
        EXPECT_EQ(row.retryCount, 0);
    }
}

} // namespace
} // namespace dovrenta
