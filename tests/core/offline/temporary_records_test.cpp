/*
 * Follows a record made on the device under a temporary id until the service names it, refuses it
 * or the member withdraws it. Writes under the record's path are held behind its queued create.
 * Once the create is accepted, the local rows, the references to them and the held paths change to
 * the service's id; if it is refused, the held writes are refused with it. SetUp leaves the
 * service down with the create queued, so a test has to bring the service back before a pass can
 * send anything.
 */
#include "core/database/sql/session.h"
#include "core/offline/offline_queue_repository.h"
#include "core/offline/temporary_id.h"
#include "core/offline/temporary_record_rekey.h"
#include "features/customers/data/customers_repository.h"
#include "run_task.h"
#include "sync_fixture.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using std::chrono::seconds;

// A customer made on this device while the service could not be reached:
// its local row and a location of it, and its queued create.
class TemporaryRecordsTest : public ::testing::Test {
protected:
    // The service goes down before the enqueue, so the try made there fails and the create starts
    // each test with one failure and a wait of 15 s.
    void SetUp() override
    {
        f.signIn(QStringLiteral("9847000002"));
        f.takeServiceDown();
        customerId = makeTemporaryId(u"customer");
        // Creates the customer and a location that refers to it by the temporary id, so that a
        // change of id has a reference to carry along.
        const auto storeLocally = [customerId = customerId, locationId = makeTemporaryId(u"location"),
                                      now = f.clock.now()](sql::Session& session) {
            session.insert(LocalCustomersCompanion::insert(
                customerId, QStringLiteral("Anu"), QStringLiteral("9847001234"), now));
            session.insert(LocalCustomerLocationsCompanion::insert(
                locationId, customerId, QStringLiteral("Home"), QStringLiteral("MG Road"), now));
        };
        // The last argument ties the queued create to the local record, which is how later writes
        // under that id can be recognised as waiting for it.
        test::runTask(
            f.queue()->enqueue(f.owner(), storeLocally, QStringLiteral("POST"), QStringLiteral("/customers"),
                Json { { "name", "Anu" }, { "mobile_number", "9847001234" } }, customerId));
    }

    QString customerPath() const { return u"/customers/" + customerId; }

    qint64 customerCount() { return test::runTask(f.database()->localCustomers().select().count()); }

    // Returns the local half of a withdrawal, to be run by the queue in a database session. The id
    // is copied, so the closure does not depend on the fixture.
    OfflineQueueRepository::LocalWrite removeCustomer() const
    {
        return
            [id = customerId](sql::Session& session) { session.deleteWhere(LocalCustomers::id.equals(id)); };
    }

    // With the service back, a pass that sends a write queued before the
    // customer's create, then the create; the answer to `delayedPath` comes late.
    QCoro::Task<> passWithAnEarlierWrite(const QString& delayedPath)
    {
        f.bringServiceBack();
        const QDateTime now = f.clock.now();
        // Sets the clock back while storing, so that the expense counts as queued a minute before
        // the create although it is stored later. Its one failure equals that of the create, so a
        // prioritized pass does not prefer the create for having failed.
        f.clock.setNow(now.addSecs(-60));
        f.storeQueuedWrite(
            QStringLiteral("POST"), QStringLiteral("/expenses"), Json { { "amount", 120 } }, 1);
        // Put back before the pass, which reads the same clock.
        f.clock.setNow(now);
        f.session.sandbox.service().setOverride(u"/api/v1" + delayedPath,
            sandbox::ResponseOverride::delayed(std::chrono::milliseconds(300)), "POST");
        // The task starts running here and is handed back unfinished. The caller acts while the
        // delayed answer is outstanding and then has to await the pass.
        auto pass = f.queue()->replay(f.owner(), true);
        // Returns once the service has seen the delayed request, so the pass is known to be in the
        // middle of that write.
        f.settle([&] { return f.requestCount(u"POST " + delayedPath) == 1; });
        return pass;
    }

    test::SyncFixture f;
    QString customerId;
};

TEST_F(TemporaryRecordsTest, EditsOfARecordWaitForItsCreateAndThenNameTheServiceId)
{
    const Json edit { { "name", "Anu Menon" }, { "mobile_number", "9847001234" } };
    const PreparedWrite prepared = test::runTask(f.queue()->prepareWrite(customerPath(), edit));
    EXPECT_TRUE(prepared.awaitsQueuedCreate);
    // An id for which no create is queued has nothing to wait for.
    EXPECT_FALSE(
        test::runTask(f.queue()->prepareWrite(QStringLiteral("/customers/other"), edit)).awaitsQueuedCreate);

    f.bringServiceBack();
    // The create waits out its back-off; the edit may not go before it.
    f.clock.advance(seconds(5));
    // The create has 10 s of its wait left. The edit is untried and would be due by itself, but it
    // must stay behind the create, so this pass sends nothing.
    test::runTask(f.queue()->enqueue(f.owner(), {}, QStringLiteral("PUT"), customerPath(), edit));
    EXPECT_TRUE(f.requests().isEmpty());
    ASSERT_EQ(f.queuedWrites().size(), 2u);

    // 5 s and 10 s make up the 15 s of the create's wait, so an ordinary pass is enough.
    f.clock.advance(seconds(10));
    test::runTask(f.queue()->replay(f.owner()));
    ASSERT_EQ(f.requests().size(), 2);
    EXPECT_EQ(f.requests()[0], u"POST /customers");
    // Splitting "PUT /customers/x" at the slashes gives "PUT ", "customers" and "x", so section 2
    // is the id. The edit was queued under the temporary id and must have been rewritten after the
    // create was answered.
    const QString serverId = f.requests()[1].section(u'/', 2);
    EXPECT_EQ(f.requests()[1], u"PUT /customers/" + serverId);
    EXPECT_NE(serverId, customerId);
    EXPECT_TRUE(f.queuedWrites().empty());

    // The local rows took the service's id, the location's reference too.
    const auto database = f.database();
    const auto customers = test::runTask(database->localCustomers().select().get());
    ASSERT_EQ(customers.size(), 1u);
    EXPECT_EQ(customers[0].id, serverId);
    // If the location kept the temporary id, it would point to a customer that no longer exists
    // locally.
    EXPECT_EQ(test::runTask(database->localCustomerLocations().select().get()).at(0).customerId, serverId);

    // A write queued afterwards under the old id is sent under the new one.
    EXPECT_EQ(test::runTask(f.queue()->prepareWrite(customerPath(), edit)).path, u"/customers/" + serverId);

    // The next pull finds one customer, with the edit.
    test::runTask(f.session.container.read(customersRepositoryProvider)->syncCustomers());
    const auto pulled = test::runTask(database->localCustomers().select().get());
    ASSERT_EQ(pulled.size(), 1u);
    EXPECT_EQ(pulled[0].id, serverId);
    EXPECT_EQ(pulled[0].name, u"Anu Menon");
}

TEST_F(TemporaryRecordsTest, ARowThatAPullStoredAlreadyWinsOverTheTemporaryOne)
{
    const QString serverId = QStringLiteral("6f1d2c3b-4a59-4e8f-9b0a-1c2d3e4f5a6b");
    const auto database = f.database();
    // Stores the customer under the service's id next to the temporary one, as a pull can do
    // before the create's answer has been dealt with.
    test::runTask(database->localCustomers().insert(LocalCustomersCompanion::insert(
        serverId, QStringLiteral("Anu"), QStringLiteral("9847001234"), f.clock.now())));
    // Renaming the temporary row would clash with the row already there, so the temporary one has
    // to give way. Both the removal and the moved reference belong in one transaction.
    test::runTask(database->connection().transaction(
        [id = customerId, serverId](sql::Session& session) { rekeyTemporaryRecord(session, id, serverId); }));
    const auto customers = test::runTask(database->localCustomers().select().get());
    ASSERT_EQ(customers.size(), 1u);
    EXPECT_EQ(customers[0].id, serverId);
    EXPECT_EQ(test::runTask(database->localCustomerLocations().select().get()).at(0).customerId, serverId);
}

TEST_F(TemporaryRecordsTest, ARefusedCreateTakesTheWritesOfItsRecordAlongAndADiscardDropsThemAll)
{
    const Json edit { { "name", "Anu Menon" }, { "mobile_number", "9847001234" } };
    // Queued while the service is still down, so both writes wait when the refusal comes.
    test::runTask(f.queue()->enqueue(f.owner(), {}, QStringLiteral("PUT"), customerPath(), edit));
    f.bringServiceBack();
    // Code 201 is not among the retryable ones, so the create is refused for good and not put back
    // to wait.
    f.session.sandbox.service().setOverride(QStringLiteral("/api/v1/customers"),
        sandbox::ResponseOverride::answer(sandbox::SandboxReply::json(422,
            Json { { "status", false }, { "code", 201 }, { "message", "This mobile number is taken." } })));
    test::runTask(f.queue()->replay(f.owner(), true));

    // The edit could only ever name a customer the service will not make: it
    // is refused with the create, never sent, and holds no pull back.
    EXPECT_EQ(f.requests(), QStringList { QStringLiteral("POST /customers") });
    const QList<QueuedWrite> writes = test::runTask(f.queue()->queuedWrites());
    ASSERT_EQ(writes.size(), 2);
    for (const QueuedWrite& write : writes) {
        EXPECT_TRUE(write.refused) << write.path.toStdString();
        // The edit was not sent and has no answer of its own, so it carries the reason given for
        // the create.
        EXPECT_EQ(write.lastError, u"This mobile number is taken.");
        EXPECT_EQ(write.owner, f.owner());
    }
    EXPECT_EQ(test::runTask(f.queue()->blockingCount(f.owner().id)), 0);

    // Discarding the create drops the edit and the customer made on this device.
    test::runTask(f.queue()->discard({ writes[0].id }));
    EXPECT_TRUE(f.queuedWrites().empty());
    EXPECT_EQ(test::runTask(f.database()->localCustomers().select().count()), 0);
    EXPECT_EQ(test::runTask(f.database()->localCustomerLocations().select().count()), 0);
}

TEST_F(TemporaryRecordsTest, AWithdrawnRecordTakesItsCreateAndTheWritesUnderItsPathAlong)
{
    test::runTask(f.queue()->enqueue(
        f.owner(), {}, QStringLiteral("PUT"), customerPath(), Json { { "name", "Anu Menon" } }));
    // Names the customer in its body and not in its path, which is the difference this test rests
    // on.
    const QString order = f.storeQueuedWrite(QStringLiteral("POST"), QStringLiteral("/orders"),
        Json { { "customer_id", customerId.toStdString() } });

    // The local removal is handed in and runs with the withdrawal, so the customer and its queued
    // writes go together.
    EXPECT_TRUE(test::runTask(f.queue()->withdrawTemporaryRecord(customerId, removeCustomer())));
    EXPECT_EQ(customerCount(), 0);
    // The order only names the customer in its body: it stays, to be seen refused.
    const std::vector<QueuedApiAction> left = f.queuedWrites();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, order);
    EXPECT_FALSE(test::runTask(f.queue()->prepareWrite(customerPath(), Json::object())).awaitsQueuedCreate);

    // Nothing of it is left to withdraw: the local write does not run.
    const auto storeAgain = [id = customerId, now = f.clock.now()](sql::Session& session) {
        session.insert(
            LocalCustomersCompanion::insert(id, QStringLiteral("Anu"), QStringLiteral("9847001234"), now));
    };
    // storeAgain would put the customer back if it ran, so the count of 0 below proves that it did
    // not.
    EXPECT_FALSE(test::runTask(f.queue()->withdrawTemporaryRecord(customerId, storeAgain)));
    EXPECT_EQ(customerCount(), 0);

    f.bringServiceBack();
    test::runTask(f.queue()->replay(f.owner(), true));
    EXPECT_EQ(f.requests(), QStringList { QStringLiteral("POST /orders") });
}

TEST_F(TemporaryRecordsTest, ACreateOnItsWayIsNotWithdrawn)
{
    // Holds back the answer to the create itself, so the service already has the request when the
    // withdrawal is asked for.
    auto pass = passWithAnEarlierWrite(QStringLiteral("/customers"));
    // Withdrawing now would remove a customer locally that the service is about to make, so the
    // call reports false and does not run the removal.
    EXPECT_FALSE(test::runTask(f.queue()->withdrawTemporaryRecord(customerId, removeCustomer())));
    EXPECT_EQ(customerCount(), 1);
    test::runTask(std::move(pass));
    EXPECT_EQ(
        f.requests(), (QStringList { QStringLiteral("POST /expenses"), QStringLiteral("POST /customers") }));
    const auto customers = test::runTask(f.database()->localCustomers().select().get());
    ASSERT_EQ(customers.size(), 1u);
    EXPECT_NE(customers[0].id, customerId) << "known by the service's id";
}

TEST_F(TemporaryRecordsTest, ACreateWithdrawnWhileAPassHoldsItIsNotSent)
{
    // Here the expense is the delayed one. The pass has begun but has not yet sent the create.
    auto pass = passWithAnEarlierWrite(QStringLiteral("/expenses"));
    // The pass must notice the missing row before it sends the create; otherwise the service would
    // make a customer that was withdrawn.
    EXPECT_TRUE(test::runTask(f.queue()->withdrawTemporaryRecord(customerId, removeCustomer())));
    test::runTask(std::move(pass));
    EXPECT_EQ(f.requests(), QStringList { QStringLiteral("POST /expenses") });
    EXPECT_EQ(customerCount(), 0);
}

TEST_F(TemporaryRecordsTest, NotesKeptInOneObjectByEarlierVersionsAreTakenOverWithNothingLost)
{
    // Stored directly, without a pass, as a second row besides the create from SetUp.
    const QString editId
        = f.storeQueuedWrite(QStringLiteral("PUT"), customerPath(), Json { { "name", "Anu Menon" } });
    const QString createId = f.queuedWrites().front().id;
    const Json owner { { "id", f.owner().id.toStdString() }, { "name", f.owner().name.toStdString() } };
    // The old form keeps the notes of all rows in one object: rows by queue id, with the owner and
    // the record a create makes, and resolved from temporary ids to the service's ids.
    // "queue_gone" has no row in the queue and must not disturb the takeover.
    const Json legacy {
        { "rows",
            { { createId.toStdString(), { { "creates", customerId.toStdString() }, { "owner", owner } } },
                { editId.toStdString(), { { "owner", owner } } },
                { "queue_gone", { { "owner", owner } } } } },
        { "resolved", { { "expense_1", "7c9e6679-7425-40de-944b-e07fc1f90ae7" } } }
    };
    const auto database = f.database();
    test::runTask(database->connection().transaction([legacy](sql::Session& session) {
        // Removes the notes written by SetUp first, so that what is found below can only come from
        // the old object.
        session.execute(
            { "DELETE FROM local_settings WHERE key LIKE 'offline_queue.%'", {}, "local_settings", true });
        session.upsert(LocalSettingsCompanion::insert(
            QStringLiteral("offline_queue.notes"), QString::fromStdString(json::dump(legacy))));
    }));

    const QList<QueuedWrite> writes = test::runTask(f.queue()->queuedWrites());
    ASSERT_EQ(writes.size(), 2);
    for (const QueuedWrite& write : writes) {
        EXPECT_EQ(write.owner, f.owner()) << write.path.toStdString();
    }
    // Both writes count as the member's own, so the owners were taken over for the create and the
    // edit.
    EXPECT_EQ(test::runTask(f.queue()->blockingCount(f.owner().id)), 2);
    EXPECT_TRUE(test::runTask(f.queue()->prepareWrite(customerPath(), Json::object())).awaitsQueuedCreate);
    // expense_1 has no row in this test. Its new path can come only from the resolved part of the
    // old object.
    EXPECT_EQ(
        test::runTask(f.queue()->prepareWrite(QStringLiteral("/expenses/expense_1"), Json::object())).path,
        u"/expenses/7c9e6679-7425-40de-944b-e07fc1f90ae7");
    // The old object is gone after the takeover, so it cannot be read a second time over newer
    // notes.
    EXPECT_EQ(test::runTask(database->localSettings()
                                .select()
                                .where(LocalSettings::key.equals(QStringLiteral("offline_queue.notes")))
                                .count()),
        0);

    f.bringServiceBack();
    test::runTask(f.queue()->replay(f.owner(), true));
    ASSERT_EQ(f.requests().size(), 2);
    EXPECT_EQ(f.requests()[0], u"POST /customers");
    // The edit follows its create under the service's id, so the link between the create and its
    // record survived the takeover too.
    EXPECT_EQ(f.requests()[1], u"PUT /customers/" + f.requests()[1].section(u'/', 2));
    EXPECT_NE(f.requests()[1].section(u'/', 2), customerId);
    EXPECT_TRUE(f.queuedWrites().empty());
}

} // namespace
} // namespace dovrenta
