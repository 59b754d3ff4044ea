// Every full pull of a resource against the sandbox: the queued writes go out
// first, and a record saved (or created offline and replayed) while the
// pull's list was on its way stays on the device.
#include "core/database/full_pull.h"
#include "core/database/local_database.h"
#include "core/database/sql/table_accessor.h"
#include "features/agents/data/agents_repository.h"
#include "features/catalogue/data/catalogue_repository.h"
#include "features/customers/data/customers_repository.h"
#include "features/expenses/data/expenses_repository.h"
#include "features/orders/data/orders_repository.h"
#include "run_task.h"
#include "sync_fixture.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

const QString pullAdminNumber = QStringLiteral("9847000002");
const QString pullAgentId = QStringLiteral("3af15aa4-5f66-45a9-88c7-f8624e3b73a0");

// Works for any table with an id column, since it reads each row through the column's own member
// pointer. The query asks for no order, so callers treat the result as a set or take whichever id
// is first.
template <class Table> QStringList idsOf(test::SyncFixture& f)
{
    QStringList ids;
    for (const auto& row : test::runTask(
             sql::TableAccessor<Table>(f.database()->connection().shared_from_this()).select().get())) {
        ids.append(row.*(Table::id.rowField));
    }
    return ids;
}

// A resource as its full pull and its screens write it.
struct PulledResource {
    const char* name;
    // The list whose answer reaches the device late ("GET /path").
    QString list;
    // The path of a create.
    std::function<QString(test::SyncFixture&)> created;
    // Hands back the task instead of waiting for it. A QCoro task starts running as soon as it is
    // created, so a test can leave it pending while its list is on the way and finish it later.
    std::function<QCoro::Task<>(test::SyncFixture&)> pull;
    // Saves a new record (number `index`); returns once the device has sent it.
    std::function<void(test::SyncFixture&, int index)> create;
    std::function<QStringList(test::SyncFixture&)> localIds;
};

template <class Repository>
std::shared_ptr<Repository> read(test::SyncFixture& f, const Provider<std::shared_ptr<Repository>>& provider)
{
    return f.session.container.read(provider);
}

// Pulls the catalogue first so that its categories are on the device, then takes the first id.
// With no category the result is an empty text, which SetUp rejects.
QString pickedCategory(test::SyncFixture& f)
{
    test::runTask(read(f, catalogueRepositoryProvider)->syncCatalogue());
    return idsOf<LocalCatalogCategories>(f).value(0);
}

// The customer is looked up again by this name, so no other record of these tests may use it.
const QString pickedCustomerName = QStringLiteral("Zoya Pullman");

QString pickedCustomer(test::SyncFixture& f)
{
    return test::runTask(read(f, customersRepositoryProvider)
                             ->saveCustomer(CustomerDraft {
                                 .name = pickedCustomerName, .mobileNumber = QStringLiteral("9847011111") }))
        .id;
}

// The customer that pickedCustomer saved.
QString customerOfLocations(test::SyncFixture& f)
{
    const auto row = test::runTask(f.database()
                                       ->localCustomers()
                                       .select()
                                       .where(LocalCustomers::name.equals(pickedCustomerName))
                                       .getSingle());
    return row ? row->id : QString();
}

const std::vector<PulledResource>& pulledResources()
{
    // Built once and shared by the tests. The entries hold no fixture, which is why each of their
    // functions takes one as an argument.
    static const std::vector<PulledResource> resources {
        { "orders", QStringLiteral("GET /orders"),
            [](test::SyncFixture&) { return QStringLiteral("/orders"); },
            [](test::SyncFixture& f) { return read(f, ordersRepositoryProvider)->syncOrders(); },
            [](test::SyncFixture& f, int index) {
                test::runTask(read(f, ordersRepositoryProvider)
                                  ->createOrder(OrderDraft { .customerName = u"Asha %1"_qs.arg(index),
                                      .customerPhone = QStringLiteral("9847000100"),
                                      .deliveryAddress = QStringLiteral("MG Road"),
                                      .orderAmount = 40 }));
            },
            &idsOf<LocalOrders> },
        { "expenses", QStringLiteral("GET /expenses"),
            [](test::SyncFixture&) { return QStringLiteral("/expenses"); },
            [](test::SyncFixture& f) { return read(f, expensesRepositoryProvider)->syncExpenses(); },
            [](test::SyncFixture& f, int index) {
                test::runTask(read(f, expensesRepositoryProvider)
                                  ->addExpense(ExpenseDraft { .agentId = pullAgentId,
                                      .expenseType = ExpenseType::petrol,
                                      .amountPaise = 7700 + index,
                                      .expenseDate = f.clock.now() }));
            },
            &idsOf<LocalExpenses> },
        { "catalogue items", QStringLiteral("GET /catalog/items"),
            [](test::SyncFixture&) { return QStringLiteral("/catalog/items"); },
            [](test::SyncFixture& f) { return read(f, catalogueRepositoryProvider)->syncCatalogue(); },
            [](test::SyncFixture& f, int index) {
                // An item has to name a category that the device holds; the pull in SetUp has
                // brought at least one.
                const QString category = idsOf<LocalCatalogCategories>(f).value(0);
                test::runTask(
                    read(f, catalogueRepositoryProvider)
                        ->saveItem(ItemDraft {
                            .categoryId = category, .name = u"Masala dosa %1"_qs.arg(index), .price = 90 }));
            },
            &idsOf<LocalCatalogItems> },
        { "catalogue categories", QStringLiteral("GET /catalog/categories"),
            [](test::SyncFixture&) { return QStringLiteral("/catalog/categories"); },
            [](test::SyncFixture& f) { return read(f, catalogueRepositoryProvider)->syncCatalogue(); },
            [](test::SyncFixture& f, int index) {
                // Items and categories arrive by the same syncCatalogue. They are separate entries
                // so that each of the two lists gets its turn at arriving late.
                test::runTask(read(f, catalogueRepositoryProvider)
                                  ->saveCategory(CategoryDraft { .name = u"Snacks %1"_qs.arg(index) }));
            },
            &idsOf<LocalCatalogCategories> },
        { "customers", QStringLiteral("GET /customers"),
            [](test::SyncFixture&) { return QStringLiteral("/customers"); },
            [](test::SyncFixture& f) { return read(f, customersRepositoryProvider)->syncCustomers(); },
            [](test::SyncFixture& f, int index) {
                // Padding the index to two digits keeps the number at ten digits: index 9 ends in
                // 09 and index 10 in 10.
                test::runTask(read(f, customersRepositoryProvider)
                                  ->saveCustomer(CustomerDraft { .name = u"Ravi %1"_qs.arg(index),
                                      .mobileNumber = u"98470222%1"_qs.arg(index, 2, 10, QChar(u'0')) }));
            },
            &idsOf<LocalCustomers> },
        { "customer locations", QStringLiteral("GET /customer-locations"),
            [](test::SyncFixture& f) -> QString {
                // A location is created under its customer but pulled from /customer-locations, so
                // this path cannot be derived from the list's and needs the customer's id.
                return u"/customers/"_qs + customerOfLocations(f) + u"/locations";
            },
            [](test::SyncFixture& f) {
                return read(f, customersRepositoryProvider)->syncCustomerLocations();
            },
            [](test::SyncFixture& f, int index) {
                test::runTask(read(f, customersRepositoryProvider)
                                  ->saveLocation(CustomerLocationDraft { .customerId = customerOfLocations(f),
                                      .address = u"Lane %1"_qs.arg(index),
                                      .label = QStringLiteral("Home") }));
            },
            &idsOf<LocalCustomerLocations> },
        { "staff", QStringLiteral("GET /agents"),
            [](test::SyncFixture&) { return QStringLiteral("/agents"); },
            [](test::SyncFixture& f) { return read(f, agentsRepositoryProvider)->syncAgents(); },
            [](test::SyncFixture& f, int index) {
                // Counted before the save, so that the wait below looks for this save's own
                // request and not for an earlier one.
                const int sent = f.requestCount(QStringLiteral("POST /agents"));
                test::runTask(read(f, agentsRepositoryProvider)
                                  ->saveMember(StaffDirectoryKind::agent,
                                      StaffMemberDraft {
                                          .mobileNumber = u"98470333%1"_qs.arg(index, 2, 10, QChar(u'0')),
                                          .name = u"Rider %1"_qs.arg(index) }));
                // The save returns before it is sent; the send ends with the
                // service's id or the write queued.
                f.settle([&] {
                    // A higher request count alone could end the wait before the device has dealt
                    // with the answer. On success no temporary id is left among the users; on a
                    // lost connection the write sits in the queue with at least one try behind it.
                    // The size of 1 requires that the queue was empty before the save.
                    const QStringList ids = idsOf<LocalUsers>(f);
                    const std::vector<QueuedApiAction> queued = f.queuedWrites();
                    return f.requestCount(QStringLiteral("POST /agents")) > sent
                        && (std::all_of(ids.begin(), ids.end(), &full_pull::isServerId)
                            || (queued.size() == 1 && queued[0].retryCount > 0));
                });
            },
            &idsOf<LocalUsers> },
    };
    return resources;
}

// Signed in as an admin, with a category and a customer to write under.
class ServicePullTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sign-in comes first because both helpers below work as the admin. An empty id ends
        // the test here, before the creates that need a category or a customer.
        f.signIn(pullAdminNumber);
        ASSERT_FALSE(pickedCategory(f).isEmpty());
        ASSERT_FALSE(pickedCustomer(f).isEmpty());
    }

    test::SyncFixture f;
};

TEST_F(ServicePullTest, EveryPullSendsTheQueuedWritesBeforeItAsksForTheList)
{
    int queued = 0;
    for (const PulledResource& resource : pulledResources()) {
        SCOPED_TRACE(resource.name);
        // With an empty log, the first entry below is the first request that this pull sends.
        f.session.sandbox.service().requestLog().clear();
        // The queued write is a customer whichever resource is pulled, so the order is shown to
        // hold across resources too. The counter gives each customer its own number, ending in 01,
        // then 02.
        f.storeQueuedWrite(QStringLiteral("POST"), QStringLiteral("/customers"),
            Json { { "name", "Queued" },
                { "mobile_number", u"98470444%1"_qs.arg(++queued, 2, 10, QChar(u'0')).toStdString() } });
        test::runTask(resource.pull(f));
        const QStringList sent = f.requests();
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_EQ(sent.front(), u"POST /customers");
        // Checks presence, not position, because a pull may ask for more than one list, as
        // syncCatalogue does.
        EXPECT_TRUE(sent.contains(resource.list));
        EXPECT_TRUE(f.queuedWrites().empty());
    }
}

// A list fetched before a save, or before the replay of a create made without
// the service, reaches the device after it: the record stays under the
// service's id (no "1 expense" beside 2 on the service), and the next pull
// lists it as usual.
TEST_F(ServicePullTest, ARecordSavedOrReplayedWhileThePullsListWasOnItsWayStays)
{
    // Runs on across the resources, two for each, so that no two records are alike: orders take 1
    // and 2, expenses 3 and 4.
    int index = 0;
    for (const PulledResource& resource : pulledResources()) {
        SCOPED_TRACE(resource.name);
        sandbox::SandboxService& service = f.session.sandbox.service();
        service.requestLog().clear();
        const QStringList before = resource.localIds(f);
        // Takes what follows the space: "GET /orders" becomes "/orders" and then "/api/v1/orders".
        const QString listPath = u"/api/v1"_qs + resource.list.section(u' ', 1);

        // Holds back only the GET, because a create may post to the same path, as orders do, and
        // has to get through.
        service.setOverride(listPath, sandbox::ResponseOverride::hold(), "GET");
        auto pulling = resource.pull(f);
        // Nothing may be created until the service has the list request; otherwise the list would
        // not be older than the records.
        f.settle([&] { return f.requestCount(resource.list) == 1; });
        // Lifts the override for later requests. The answer already held stays held until
        // releaseHeldAnswers.
        service.clearOverrides();

        resource.create(f, ++index);
        // The second create loses its connection, so its write lands in the queue and has to be
        // replayed.
        service.setOverride(
            u"/api/v1"_qs + resource.created(f), sandbox::ResponseOverride::closeConnection(), "POST");
        resource.create(f, ++index);
        // Has to come before the replay, which would otherwise lose its connection as well.
        service.clearOverrides();
        ASSERT_EQ(f.queuedWrites().size(), 1u) << "the second one waits in the queue";
        test::runTask(f.queue()->replay(f.owner(), true));
        ASSERT_TRUE(f.queuedWrites().empty());

        QStringList written = resource.localIds(f);
        for (const QString& id : before) {
            written.removeOne(id);
        }
        // One record saved directly and one replayed. A third id would mean that the temporary row
        // had stayed beside the one under the service's id.
        ASSERT_EQ(written.size(), 2);
        for (const QString& id : written) {
            EXPECT_TRUE(full_pull::isServerId(id)) << qPrintable(id);
        }
        // One answer still held proves that the list was on its way during both creates and the
        // replay.
        ASSERT_EQ(service.releaseHeldAnswers(), 1);
        test::runTask(std::move(pulling));
        for (const QString& id : written) {
            EXPECT_TRUE(resource.localIds(f).contains(id))
                << qPrintable(id) << " was dropped by the late list";
        }

        test::runTask(resource.pull(f));
        for (const QString& id : written) {
            EXPECT_TRUE(resource.localIds(f).contains(id)) << qPrintable(id) << " is listed by the next pull";
        }
    }
}

// A row made on this device under a temporary id stays while its create may
// still go through, and goes once the service has refused that create for good.
TEST_F(ServicePullTest, ATemporaryRowStaysWhileItsCreateMayGoThroughAndGoesOnceRefused)
{
    sandbox::SandboxService& service = f.session.sandbox.service();
    const auto expenses = read(f, expensesRepositoryProvider);
    // Adds an expense while the service is down and returns the temporary id it is stored under.
    // The service is back before the return, so the override set next decides how the queued
    // create is answered.
    const auto addOffline = [&](qint64 paise) {
        f.takeServiceDown();
        const DeliveryExpense added
            = test::runTask(expenses->addExpense(ExpenseDraft { .agentId = pullAgentId,
                .expenseType = ExpenseType::toll,
                .amountPaise = paise,
                .expenseDate = f.clock.now() }));
        f.bringServiceBack();
        return added.id;
    };
    const QString refused = addOffline(100);
    service.setOverride(QStringLiteral("/api/v1/expenses"),
        sandbox::ResponseOverride::answer(
            sandbox::failureReply(422, 201, QStringLiteral("Amount too small."))),
        "POST");
    test::runTask(f.queue()->replay(f.owner(), true));
    // The refused write is still in the queue, now with a retryCount of 5. A pull therefore cannot
    // take a write's mere presence there as a sign that its create may still go through.
    ASSERT_EQ(f.queuedWrites().at(0).retryCount, 5) << "refused for good";
    // Added only after the first was refused; queued together, both creates would have met the 422
    // in the same replay.
    const QString waiting = addOffline(200);
    // Answers only the POST with 503, so the list itself still arrives. The pull tries the waiting
    // create first, is told the service is busy, and must keep that row.
    service.setOverride(QStringLiteral("/api/v1/expenses"),
        sandbox::ResponseOverride::answer(sandbox::failureReply(503, 300, QStringLiteral("Busy."))), "POST");

    test::runTask(expenses->syncExpenses());
    const QStringList ids = idsOf<LocalExpenses>(f);
    // The service lists neither expense, so the state of their creates is what separates the two
    // rows.
    EXPECT_FALSE(ids.contains(refused));
    EXPECT_TRUE(ids.contains(waiting)) << "its create waits for the service";
}

} // namespace
} // namespace dovrenta
