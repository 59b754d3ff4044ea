/*
 * Checks what a full pull of orders, customers, locations, expenses, staff or dashboard figures
 * does to rows already stored on the device. The tests edit the sandbox tenant's records or
 * override an answer, put rows of their own into the local database, run the pull through a
 * repository or the sync controller, and read the tables back. As a rule, a row with a
 * service-style id that the service no longer lists is deleted, while one with a temporary id
 * stays. An answer that cannot be read must leave the tables as they were.
 */
#include "core/api/api_client.h"
#include "core/database/local_database.h"
#include "features/agents/data/agents_repository.h"
#include "features/customers/data/customers_repository.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "features/expenses/data/expenses_repository.h"
#include "features/orders/data/order_local_row.h"
#include "features/orders/data/orders_repository.h"
#include "run_task.h"
#include "sync_fixture.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

// Has the form of a service id but is in none of the sandbox's lists, so a successful pull must
// delete a row stored under it. A failed pull must leave that row, which is how the later tests
// notice an unwanted deletion.
const QString goneId = QStringLiteral("0d1e2f3a-4b5c-4d6e-8f70-8192a3b4c5d6");

// The pulls of the repositories against the sandbox, signed in as an admin.
class PullRepositoriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.signIn(QStringLiteral("9847000002"));
        database = f.database();
    }

    template <class Repository>
    std::shared_ptr<Repository> repository(const Provider<std::shared_ptr<Repository>>& provider)
    {
        return f.session.container.read(provider);
    }

    // Gives a reference, not a copy: a write through it changes what the service answers to the
    // next pull. It takes the first tenant, so the signed-in admin has to belong to that one.
    sandbox::TenantRecords& records()
    {
        return f.session.sandbox.service().records().of(
            f.session.sandbox.service().store().tenants().front());
    }

    test::SyncFixture f;
    std::shared_ptr<LocalDatabase> database;
};

TEST_F(PullRepositoriesTest, OrdersArriveEveryPageKeepLocalOnlyFieldsAndReplaceOnlyServiceRows)
{
    // Three seeded orders at two a page need two requests, 2 + 1, which is why the log below holds
    // GET /orders twice.
    f.session.sandbox.service().records().setPageSize(2);
    const Json& seeded = records().orders;
    ASSERT_EQ(seeded.size(), 3u);
    const QString kept = json::readText(seeded[0], "id");

    // What the device knows besides the service: a bill and lines it was not sent, and a
    // payment the service no longer holds (its figures are the service's).
    DeliveryOrder local = DeliveryOrder::fromJson(seeded[0]);
    local.billNumber = QStringLiteral("BILL-9");
    local.paidAmount = 250;
    local.paymentType = PaymentType::online;
    // The service's record changes only after `local` was read from it, so the two now differ: the
    // device has the items and a paid amount of 250, the service an empty list and 0.
    records().orders[0]["items"] = Json::array();
    records().orders[0]["paid_amount"] = 0;
    test::runTask(database->localOrders().upsert(orderToLocal(local)));
    DeliveryOrder gone = local;
    gone.id = goneId;
    test::runTask(database->localOrders().upsert(orderToLocal(gone)));
    // This id is not in the service's form, so the row counts as made on the device, and its
    // absence from the list is no reason to delete it.
    DeliveryOrder temporary = local;
    temporary.id = QStringLiteral("order_1768473000000000");
    test::runTask(database->localOrders().upsert(orderToLocal(temporary)));

    test::runTask(repository(ordersRepositoryProvider)->syncOrders());
    EXPECT_EQ(f.requests(), (QStringList { QStringLiteral("GET /orders"), QStringLiteral("GET /orders") }));
    QStringList ids;
    for (const LocalOrder& row : test::runTask(database->localOrders().select().get())) {
        ids.append(row.id);
        // For the order that both sides hold, the merge goes field by field: bill number and items
        // stay as the device had them, while the paid amount drops from 250 to 0 and the payment
        // type follows the service.
        if (row.id == kept) {
            const DeliveryOrder stored = orderFromLocal(row);
            EXPECT_EQ(stored.billNumber, u"BILL-9");
            EXPECT_EQ(stored.paidAmount, 0);
            EXPECT_EQ(stored.paymentType, DeliveryOrder::fromJson(records().orders[0]).paymentType);
            EXPECT_EQ(stored.items, local.items);
        }
    }
    // The three seeded orders plus the temporary one.
    EXPECT_EQ(ids.size(), 4);
    EXPECT_FALSE(ids.contains(goneId));
    EXPECT_TRUE(ids.contains(temporary.id));

    // A page that cannot be read fails the pull and changes nothing.
    f.session.sandbox.service().setOverride(QStringLiteral("/api/v1/orders"),
        sandbox::ResponseOverride::answer(sandbox::successReply(
            Json::array(), {}, 100, Json { { "pagination", { { "current_page", 5 } } } })));
    EXPECT_ANY_THROW(test::runTask(repository(ordersRepositoryProvider)->syncOrders()));
    // The unreadable page carried an empty list. Had it been accepted, the three service rows
    // would be gone and only the temporary one left, so a count of 4 shows that nothing was
    // deleted.
    EXPECT_EQ(test::runTask(database->localOrders().select().count()), 4);
}

TEST_F(PullRepositoriesTest, CustomersAndLocationsKeepOneDefaultAndTemporaryRows)
{
    const QString customerId = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");
    const std::string first = "1b4e28ba-2fa1-41d2-883f-0016d3cca427";
    const std::string second = "2c5f39cb-3ab2-42e3-994a-1127e4ddb538";
    // Both nested locations claim to be the default. The pull has to settle on one, and the checks
    // below expect the first in the service's order to keep the flag.
    records().customers
        = Json::array({ { { "id", customerId.toStdString() }, { "name", "Anu" }, { "mobile_number", "98" },
            { "locations",
                Json::array({ { { "id", first }, { "customer_id", customerId.toStdString() },
                                  { "is_default", true } },
                    { { "id", second }, { "customer_id", customerId.toStdString() },
                        { "is_default", true } } }) } } });
    const QString listedLocation = QStringLiteral("3d6a4adc-4bc3-43f4-aa5b-2238f5eec649");
    records().customerLocations = Json::array(
        { { { "id", listedLocation.toStdString() }, { "customer_id", customerId.toStdString() } } });
    test::runTask(database->localCustomers().upsert(
        LocalCustomersCompanion::insert(goneId, QStringLiteral("Old"), QStringLiteral("97"), f.clock.now())));
    // The temporary id alone would keep this location, but it belongs to the customer that the
    // pull is about to delete.
    test::runTask(database->localCustomerLocations().upsert(LocalCustomerLocationsCompanion::insert(
        QStringLiteral("location_1"), goneId, QStringLiteral("Home"), QString(), f.clock.now())));
    test::runTask(database->localCustomers().upsert(LocalCustomersCompanion::insert(
        QStringLiteral("customer_1"), QStringLiteral("New"), QStringLiteral("96"), f.clock.now())));

    const auto customers = repository(customersRepositoryProvider);
    test::runTask(customers->syncCustomers());
    QStringList names;
    for (const Customer& customer : test::runTask(customers->localCustomers())) {
        names.append(customer.name);
        if (customer.id == customerId) {
            ASSERT_EQ(customer.locations.size(), 2);
            EXPECT_EQ(customer.locations[0].id, QString::fromStdString(first));
            EXPECT_TRUE(customer.locations[0].isDefault);
            EXPECT_FALSE(customer.locations[1].isDefault);
        }
    }
    EXPECT_EQ(names, (QStringList { QStringLiteral("Anu"), QStringLiteral("New") }));
    // Deleting a customer takes its locations along, even one with a temporary id; otherwise
    // location_1 would be left under a customer that no longer exists.
    EXPECT_TRUE(test::runTask(database->localCustomerLocations()
                                  .select()
                                  .where(LocalCustomerLocations::customerId.equals(goneId))
                                  .get())
                    .empty());

    test::runTask(customers->syncCustomerLocations());
    // The two locations the service no longer lists go; the one it lists stays.
    const auto locations = test::runTask(database->localCustomerLocations().select().get());
    ASSERT_EQ(locations.size(), 1u);
    EXPECT_EQ(locations[0].id, listedLocation);
}

TEST_F(PullRepositoriesTest, ExpensesStaffAndDashboards)
{
    // The service holds this one expense, so the stored toll of 10 has to go and a single row has
    // to remain.
    records().expenses = Json::array({ { { "id", "e-1" }, { "agent_id", "a1" }, { "expense_type", "toll" },
        { "amount", 40 }, { "expense_date", "2026-01-15T08:00:00Z" } } });
    test::runTask(database->localExpenses().upsert(LocalExpensesCompanion::insert(
        goneId, QStringLiteral("a1"), QStringLiteral("toll"), 10, f.clock.now())));
    test::runTask(repository(expensesRepositoryProvider)->syncExpenses());
    const auto expenses = test::runTask(database->localExpenses().select().get());
    ASSERT_EQ(expenses.size(), 1u);
    EXPECT_EQ(expenses[0].id, u"e-1");

    // A former agent that the service no longer lists goes; an admin who is no agent stays.
    test::runTask(database->localUsers().upsert(LocalUsersCompanion::insert(
        goneId, QStringLiteral("Former"), QStringLiteral("95"), QStringLiteral("deliveryAgent"))));
    // This id also looks like the service's and is missing from the list of agents, so the role is
    // what has to save the row.
    const QString adminId = QStringLiteral("9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d");
    test::runTask(database->localUsers().upsert(LocalUsersCompanion::insert(
        adminId, QStringLiteral("Boss"), QStringLiteral("94"), QStringLiteral("admin"))));
    const auto agents = repository(agentsRepositoryProvider);
    test::runTask(agents->syncAgents());
    const auto users = test::runTask(database->localUsers().select().orderBy(LocalUsers::name).get());
    QStringList rows;
    for (const LocalUser& user : users) {
        // Joining the roles shows that a pulled agent is stored under both spellings, while the
        // admin keeps a single role.
        rows.append(user.name + u'=' + rolesFromStorage(user.role).join(u','));
    }
    EXPECT_EQ(rows,
        (QStringList { QStringLiteral("Anil Kumar=delivery_agent,deliveryAgent"),
            QStringLiteral("Boss=admin"), QStringLiteral("Vishnu Das=delivery_agent,deliveryAgent") }));

    // The seeded delivered order, a delivery made yesterday in India (the clock reads 12:00 there); one
    // more today. The dashboard counts delivery orders only.
    Json& yesterdays = records().orders[2];
    ASSERT_EQ(json::readText(yesterdays, "status"), u"delivered");
    yesterdays["order_type"] = "delivery";
    // India is five and a half hours ahead of UTC, so this is 23:59 on 14 January there, the last
    // minute of yesterday.
    yesterdays["delivered_at"] = "2026-01-14T18:29:00Z";
    // A copy, not a second reference: the push_back below may move the array's elements, after
    // which `yesterdays` must not be used.
    Json todays = yesterdays;
    todays["id"] = "5f2b8c1e-0d3a-4e7f-9a6b-2c4d8e0f1a3b";
    // One minute later it is 00:00 on 15 January in India, although the UTC date is still the
    // 14th. Counting by UTC days would put both deliveries on the same day.
    todays["delivered_at"] = "2026-01-14T18:30:00Z";
    records().orders.push_back(todays);
    const auto dashboard = repository(dashboardRepositoryProvider);
    test::runTask(dashboard->syncAdminDashboard());
    const auto snapshots = test::runTask(database->localDashboardSnapshots().select().get());
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(snapshots[0].role, u"admin");
    EXPECT_EQ(snapshots[0].pending, 1); // the new delivery, not the delivered ones nor the eat-in order
    EXPECT_EQ(snapshots[0].delivered, 1); // today's delivery only

    f.signIn(QStringLiteral("9847000004")); // a receptionist may not see the restaurant's dashboard
    // Reads the repository from the container again after the second sign-in instead of using
    // `dashboard`, which was obtained while the admin was signed in.
    EXPECT_ANY_THROW(
        test::runTask(f.session.container.read(dashboardRepositoryProvider)->syncAdminDashboard()));
}

// A success envelope whose "data" is `data`, or that has no "data" at all.
sandbox::SandboxReply successWith(const std::optional<Json>& data)
{
    // Apart from "data", the envelope reports plain success, so a pull that looked only at the
    // status and code would accept it. The optional keeps an absent "data" apart from one that is
    // null.
    Json envelope { { "status", true }, { "code", 100 }, { "message", "" } };
    if (data) {
        envelope["data"] = *data;
    }
    return sandbox::SandboxReply::json(200, envelope);
}

// A pull that succeeds is recorded as a failure without ending the test, so the caller's loop goes
// on. An exception of another type is not caught here and fails the test by itself.
void expectUnexpectedAnswer(QCoro::Task<> pull)
{
    try {
        test::runTask(std::move(pull));
        ADD_FAILURE() << "the pull succeeded";
    } catch (const AppApiException& error) {
        EXPECT_EQ(error.code(), 900);
        EXPECT_EQ(
            error.message(), QStringLiteral("We received an unexpected response. Please try again later."));
    }
}

TEST_F(PullRepositoriesTest, ASuccessWithoutItsListFailsThePullAndLeavesTheTableAsItWas)
{
    const QDateTime now = f.clock.now();
    DeliveryOrder order = DeliveryOrder::fromJson(records().orders[0]);
    order.id = goneId;
    // Generic over the table and its id column so that all the cases can share it: 1 while the
    // seeded row is there, 0 once a pull has deleted it.
    const auto goneRows = [](auto table, const auto& id) {
        return test::runTask(table.select().where(id.equals(goneId)).count());
    };
    // Each table holds a row under a service id that an empty list would delete.
    struct Case {
        const char* name;
        QString path;
        // An object where a list is due. The one for orders has a "data" of its own, but that is
        // an object too.
        Json otherShape;
        std::function<QCoro::Task<>()> pull;
        std::function<qint64()> keptRows;
    };
    const Case cases[] = {
        { "agents", QStringLiteral("/agents"), Json { { "items", Json::array() } },
            [&] { return repository(agentsRepositoryProvider)->syncAgents(); },
            [&] { return goneRows(database->localUsers(), LocalUsers::id); } },
        { "expenses", QStringLiteral("/expenses"), Json { { "items", Json::array() } },
            [&] { return repository(expensesRepositoryProvider)->syncExpenses(); },
            [&] { return goneRows(database->localExpenses(), LocalExpenses::id); } },
        { "customers", QStringLiteral("/customers"), Json { { "items", Json::array() } },
            [&] { return repository(customersRepositoryProvider)->syncCustomers(); },
            [&] { return goneRows(database->localCustomers(), LocalCustomers::id); } },
        { "customer locations", QStringLiteral("/customer-locations"), Json { { "items", Json::array() } },
            [&] { return repository(customersRepositoryProvider)->syncCustomerLocations(); },
            [&] { return goneRows(database->localCustomerLocations(), LocalCustomerLocations::id); } },
        { "orders", QStringLiteral("/orders"), Json { { "data", Json::object() } },
            [&] { return repository(ordersRepositoryProvider)->syncOrders(); },
            [&] { return goneRows(database->localOrders(), LocalOrders::id); } },
    };
    // The role matters here: a pull of agents leaves an unlisted admin alone, so only an agent's
    // row can reveal an unwanted deletion.
    test::runTask(database->localUsers().upsert(LocalUsersCompanion::insert(
        goneId, QStringLiteral("Former"), QStringLiteral("95"), QStringLiteral("deliveryAgent"))));
    test::runTask(database->localExpenses().upsert(
        LocalExpensesCompanion::insert(goneId, QStringLiteral("a1"), QStringLiteral("toll"), 10, now)));
    test::runTask(database->localCustomers().upsert(
        LocalCustomersCompanion::insert(goneId, QStringLiteral("Old"), QStringLiteral("97"), now)));
    test::runTask(database->localCustomerLocations().upsert(
        LocalCustomerLocationsCompanion::insert(goneId, goneId, QStringLiteral("Home"), QString(), now)));
    test::runTask(database->localOrders().upsert(orderToLocal(order)));

    for (const Case& c : cases) {
        // Four forms of "data" for each of five resources, 20 pulls in all: absent, null, a text
        // and an object of the wrong shape. The rows are stored once, before the loop, so a row
        // deleted in one round stays missing in the next.
        for (const std::optional<Json>& data : { std::optional<Json>(), std::optional<Json>(nullptr),
                 std::optional<Json>("none"), std::optional<Json>(c.otherShape) }) {
            SCOPED_TRACE(testing::Message() << c.name << " with data " << (data ? data->dump() : "absent"));
            f.session.sandbox.service().setOverride(
                u"/api/v1" + c.path, sandbox::ResponseOverride::answer(successWith(data)));
            expectUnexpectedAnswer(c.pull());
            EXPECT_EQ(c.keptRows(), 1);
        }
    }
}

// An answer without figures is no failure: the stored ones stay, and neither
// an error nor the offline state follows.
TEST_F(PullRepositoriesTest, ADashboardAnswerWithoutFiguresKeepsTheSnapshotQuietly)
{
    // The 7 serves as a marker: if a bad answer were read as a summary of default figures, it
    // would be overwritten.
    test::runTask(database->localDashboardSnapshots().upsert(
        dashboardSnapshotToLocal(QStringLiteral("admin"), DashboardSummary { .pending = 7 })));
    for (const std::optional<Json>& data : { std::optional<Json>(), std::optional<Json>(nullptr),
             std::optional<Json>("none"), std::optional<Json>(Json::array({ 1, 2 })) }) {
        SCOPED_TRACE(data ? data->dump() : "absent");
        f.session.sandbox.service().setOverride(
            QStringLiteral("/api/v1/dashboard/admin"), sandbox::ResponseOverride::answer(successWith(data)));
        // Goes through the controller, not the repository, because the offline flag and the error
        // message checked below belong to the sync state.
        test::runTask(f.controller().syncResource(SyncResource::dashboard));
        const AppSyncState state = f.syncState();
        EXPECT_FALSE(state.isOffline);
        EXPECT_EQ(state.resource(SyncResource::dashboard).errorMessage, std::nullopt);
        EXPECT_TRUE(state.resource(SyncResource::dashboard).hasSyncedOnce);
        const auto snapshots = test::runTask(database->localDashboardSnapshots().select().get());
        ASSERT_EQ(snapshots.size(), 1u);
        EXPECT_EQ(snapshots[0].pending, 7);
    }
}

TEST_F(PullRepositoriesTest, ADeepOrEndlessAnswerFailsThePullAndChangesNothing)
{
    DeliveryOrder order = DeliveryOrder::fromJson(records().orders[0]);
    order.id = goneId;
    test::runTask(database->localOrders().upsert(orderToLocal(order)));
    const auto orders = repository(ordersRepositoryProvider);
    const QString path = QStringLiteral("/api/v1/orders");

    // The answer is put together as raw bytes, with no Json value built for it; a depth of 3 would
    // give [[[]]]. The brackets balance, so the nesting itself is what the pull has to refuse.
    const int depth = 100000;
    const QByteArray deep
        = R"({"status":true,"code":100,"data":)" + QByteArray(depth, '[') + QByteArray(depth, ']') + '}';
    f.session.sandbox.service().setOverride(
        path, sandbox::ResponseOverride::answer({ 200, "application/json", deep }));
    expectUnexpectedAnswer(orders->syncOrders());

    f.session.sandbox.service().setOverride(path, sandbox::ResponseOverride::flood(qint64(1) << 30));
    expectUnexpectedAnswer(orders->syncOrders());
    // Failing is not enough, the client must also stop reading early. Of the 1 GiB on offer the
    // service may have written the body limit plus 16 MiB, which leaves room for bytes already on
    // their way when the client gave up.
    EXPECT_LT(f.session.sandbox.service().floodedBytes(), defaultMaxBodyBytes + 16 * 1024 * 1024);

    EXPECT_EQ(
        test::runTask(database->localOrders().select().where(LocalOrders::id.equals(goneId)).count()), 1);
}

} // namespace
} // namespace dovrenta
