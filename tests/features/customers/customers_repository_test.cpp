// Saving customers and their locations against the sandbox, local first.
#include "core/api/api_client.h"
#include "core/api/api_client_provider.h"
#include "core/api/app_api_exception.h"
#include "core/database/local_database.h"
#include "core/state/consumer_scope.h"
#include "features/customers/data/customers_repository.h"
#include "run_task.h"
#include "sync_fixture.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

// Signs in and resolves the repository before each test, then lets the test compare three views:
// the requests that reached the sandbox, the records the sandbox holds and the rows in the local
// database. f is declared before customers, so the repository pointer is released before the
// session it came from is torn down.
class CustomersRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.signIn(QStringLiteral("9847000002"));
        customers = f.session.container.read(customersRepositoryProvider);
        // Signing in sends requests of its own. Clearing the log here lets a test compare the
        // whole request list with just what it caused.
        f.session.sandbox.service().requestLog().clear();
    }

    // Returns a reference into the sandbox's live records of its first tenant, so a test sees what
    // the service stored without asking through the API.
    sandbox::TenantRecords& records()
    {
        return f.session.sandbox.service().records().of(
            f.session.sandbox.service().store().tenants().front());
    }

    // The body of the last request that reached the sandbox.
    Json lastBody()
    {
        // constLast needs a non-empty log, so call this after a request has gone out. A body that
        // is not JSON comes back as a null Json, which fails the comparison instead of throwing.
        return f.session.sandbox.service().requestLog().entries().constLast().json().value_or(Json());
    }

    QStringList localIds()
    {
        QStringList ids;
        for (const Customer& customer : test::runTask(customers->localCustomers())) {
            ids.append(customer.id);
        }
        return ids;
    }

    test::SyncFixture f;
    std::shared_ptr<CustomersRepository> customers;
};

TEST_F(CustomersRepositoryTest, ANewCustomerIsSentOnceAsTypedAndKeptUnderTheServicesId)
{
    // Name, number and notes are padded with blanks to show the trimming. Blanks and hyphens
    // inside the number stay: " +91 98470-00011 " goes out as "+91 98470-00011".
    const Customer saved = test::runTask(customers->saveCustomer({ .name = u"  Anu Joseph "_qs,
        .mobileNumber = u" +91 98470-00011 "_qs,
        .notes = u"  no onion "_qs,
        .isActive = false }));
    // The whole log is compared, so a second POST for the same customer would fail here.
    EXPECT_EQ(f.requests(), QStringList { u"POST /customers"_qs });
    EXPECT_EQ(lastBody(),
        (Json { { "name", "Anu Joseph" }, { "mobile_number", "+91 98470-00011" }, { "is_active", false },
            { "notes", "no onion" } }));
    ASSERT_EQ(records().customers.size(), 1u);
    // The id returned to the caller must be the one the service gave, not the temporary one the
    // local row started with.
    EXPECT_EQ(saved.id, json::readText(records().customers[0], "id"));
    EXPECT_FALSE(saved.isActive);
    EXPECT_EQ(localIds(), QStringList { saved.id }) << "the temporary row took the service's id";

    test::runTask(
        customers->saveCustomer({ .name = u"Bea"_qs, .mobileNumber = u"9847000012"_qs, .notes = u"  "_qs }));
    EXPECT_FALSE(json::find(lastBody(), "notes")) << "blank notes are not sent";

    // The service's list searches names and numbers.
    const auto api = f.session.container.read(apiClientProvider);
    // The search ignores case and outer blanks, as " JOSEPH" finds Anu Joseph. "0012" is found
    // inside 9847000012 but not in +91 98470-00011, and an empty search lists both customers.
    for (const auto& [search, expected] : { std::pair { u" JOSEPH"_qs, QStringList { u"Anu Joseph"_qs } },
             std::pair { u"0012"_qs, QStringList { u"Bea"_qs } },
             std::pair { QString(), QStringList { u"Anu Joseph"_qs, u"Bea"_qs } } }) {
        QStringList names;
        for (const Customer& customer : test::runTask(api->getAllPages<Customer>(
                 u"/customers"_qs, &CustomersRepository::customersFromData, { { u"search"_qs, search } }))) {
            names.append(customer.name);
        }
        EXPECT_EQ(names, expected) << search.toStdString();
    }
}

TEST_F(CustomersRepositoryTest, WithoutTheServiceTheCustomerIsQueuedAndARefusalLeavesNothing)
{
    // With the service down a save still succeeds: it returns a customer under a temporary id,
    // keeps the local row and queues the request for later. A refusal, further down, throws
    // instead and queues nothing to retry.
    f.takeServiceDown();
    const Customer queued
        = test::runTask(customers->saveCustomer({ .name = u"Anu"_qs, .mobileNumber = u"9847000011"_qs }));
    // The customer_ prefix marks an id made locally, which tells a queued customer from one the
    // service has numbered.
    EXPECT_TRUE(queued.id.startsWith(u"customer_"_qs));
    EXPECT_EQ(localIds(), QStringList { queued.id });
    ASSERT_EQ(f.queuedWrites().size(), 1u);
    EXPECT_EQ(f.queuedWrites()[0].path, u"/customers"_qs);
    f.bringServiceBack();

    // The sandbox refuses a customer without a name.
    EXPECT_THROW(
        test::runTask(customers->saveCustomer({ .name = u" "_qs, .mobileNumber = u"9847000012"_qs })),
        AppApiException);
    EXPECT_EQ(localIds(), QStringList { queued.id }) << "the refused row went again";
}

TEST_F(CustomersRepositoryTest, ALocationIsAddedToTheCustomerAndListedBack)
{
    const Customer anu
        = test::runTask(customers->saveCustomer({ .name = u"Anu"_qs, .mobileNumber = u"9847000011"_qs }));
    const CustomerLocation saved = test::runTask(customers->saveLocation({ .customerId = anu.id,
        .address = u"12 MG Road"_qs,
        .label = u"Office"_qs,
        .latitude = 12.9716,
        .longitude = 77.5946,
        .googleMapsLink = u" https://maps.example/@12.9716,77.5946 "_qs }));
    // The customer's id is missing from the body because it travels in the path. is_default is
    // sent even when false, and the link is trimmed.
    EXPECT_EQ(lastBody(),
        (Json { { "label", "Office" }, { "address", "12 MG Road" }, { "is_default", false },
            { "google_maps_link", "https://maps.example/@12.9716,77.5946" }, { "latitude", 12.9716 },
            { "longitude", 77.5946 } }));
    // A location_ prefix would mean the row still had its temporary id after the service had
    // answered.
    EXPECT_FALSE(saved.id.startsWith(u"location_"_qs));
    EXPECT_EQ(saved.customerId, anu.id);

    const QList<CustomerLocation> listed = test::runTask(customers->listLocations(anu.id));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].id, saved.id);
    EXPECT_EQ(listed[0].address, u"12 MG Road"_qs);
    const QList<Customer> local = test::runTask(customers->localCustomers());
    ASSERT_EQ(local.size(), 1);
    // Compares whole records, so a field lost on the way into or out of the local tables shows up
    // as well as a wrong id.
    EXPECT_EQ(local[0].locations, listed);

    // A customer id unknown to the service is refused, and the exception reaches the caller
    // instead of the write being queued.
    EXPECT_THROW(test::runTask(customers->saveLocation({ .customerId = u"nobody"_qs, .address = u"x"_qs })),
        AppApiException);
    EXPECT_EQ(test::runTask(customers->localCustomers())[0].locations.size(), 1);
}

TEST_F(CustomersRepositoryTest, ACustomersLocationsAreWatchedDefaultFirst)
{
    const Customer anu
        = test::runTask(customers->saveCustomer({ .name = u"Anu"_qs, .mobileNumber = u"9847000011"_qs }));
    const Customer ravi
        = test::runTask(customers->saveCustomer({ .name = u"Ravi"_qs, .mobileNumber = u"9847000012"_qs }));
    // The scope holds the subscription, and the callback writes to shown by reference. Both live
    // to the end of the test, past the last save that can trigger it.
    ConsumerScope scope(f.session.container);
    QStringList shown;
    scope.bind(
        customerLocationsProvider(anu.id), [&shown](const AsyncValue<QList<CustomerLocation>>& locations) {
            // Each delivery carries the full list, so the old labels go first. Without a value
            // yet, as while loading, the list counts as empty.
            shown.clear();
            for (const CustomerLocation& location :
                locations.valueOrNull() ? *locations.valueOrNull() : QList<CustomerLocation>()) {
                shown.append(location.label);
            }
        });
    test::runTask(
        customers->saveLocation({ .customerId = anu.id, .address = u"1 Beach Rd"_qs, .label = u"Home"_qs }));
    // Ravi's location must not turn up in the watch on Anu's id.
    test::runTask(
        customers->saveLocation({ .customerId = ravi.id, .address = u"2 MG Rd"_qs, .label = u"Shop"_qs }));
    // Office is saved after Home but flagged as default, so seeing it first proves the order comes
    // from the flag and not from the time of saving.
    test::runTask(customers->saveLocation(
        { .customerId = anu.id, .address = u"3 Hill Rd"_qs, .label = u"Office"_qs, .isDefault = true }));
    // The watch may deliver after saveLocation has returned, so the test waits for the list
    // instead of reading it once.
    EXPECT_TRUE(test::waitUntil([&] {
        return shown == QStringList { u"Office"_qs, u"Home"_qs };
    })) << shown.join(u", ").toStdString();
}

TEST_F(CustomersRepositoryTest, ACustomerAndItsFirstLocationMadeOfflineBecomeOneCustomerWithItsLocation)
{
    f.takeServiceDown();
    const Customer queued
        = test::runTask(customers->saveCustomer({ .name = u"Anu"_qs, .mobileNumber = u"9847000011"_qs }));
    // The location hangs on a customer the service has not seen, so it is saved under that
    // customer's temporary id, here and in the queued path below.
    const CustomerLocation location = test::runTask(customers->saveLocation(
        { .customerId = queued.id, .address = u"1 Beach Rd"_qs, .label = u"Home"_qs, .isDefault = true }));
    EXPECT_EQ(location.customerId, queued.id);
    ASSERT_EQ(f.queuedWrites().size(), 2u);
    // The queued path holds the temporary id. Replay has to swap it for the service's id, or the
    // service would be asked about a customer it does not know.
    EXPECT_EQ(f.queuedWrites()[1].path, u"/customers/"_qs + queued.id + u"/locations"_qs);

    f.bringServiceBack();
    f.session.sandbox.service().requestLog().clear();
    test::runTask(f.queue()->replay(f.owner(), true));
    EXPECT_TRUE(f.queuedWrites().empty());
    // Order matters: the customer's POST has to be answered first, since its reply supplies the id
    // in the second path.
    EXPECT_EQ(f.requests(),
        (QStringList { u"POST /customers"_qs,
            u"POST /customers/"_qs + json::readText(records().customers[0], "id") + u"/locations"_qs }))
        << "the location waited for its customer and went out under the service's id";
    ASSERT_EQ(records().customers.size(), 1u);
    ASSERT_EQ(records().customerLocations.size(), 1u);
    const QString serverId = json::readText(records().customers[0], "id");
    EXPECT_EQ(json::readText(records().customerLocations[0], "customer_id"), serverId);
    const QList<Customer> local = test::runTask(customers->localCustomers());
    ASSERT_EQ(local.size(), 1);
    // Replay also rewrites the local rows. The customer, the location and the location's link to
    // its customer all move to the service's ids, and no row stays behind under the old ones.
    EXPECT_EQ(local[0].id, serverId);
    ASSERT_EQ(local[0].locations.size(), 1);
    EXPECT_EQ(local[0].locations[0].id, json::readText(records().customerLocations[0], "id"));
    EXPECT_EQ(local[0].locations[0].customerId, serverId);
}

TEST_F(CustomersRepositoryTest, AnEditedDefaultLocationTakesTheFlagAndARefusalPutsTheFlagsBack)
{
    const Customer anu
        = test::runTask(customers->saveCustomer({ .name = u"Anu"_qs, .mobileNumber = u"9847000011"_qs }));
    const CustomerLocation home = test::runTask(customers->saveLocation(
        { .customerId = anu.id, .address = u"1 Beach Rd"_qs, .label = u"Home"_qs, .isDefault = true }));
    const CustomerLocation office = test::runTask(
        customers->saveLocation({ .customerId = anu.id, .address = u"3 Hill Rd"_qs, .label = u"Office"_qs }));
    // Lists the first local customer's labels, with * on a default one. Sorting makes the result
    // independent of the default-first order, so just the flags are compared.
    const auto defaults = [&] {
        QStringList labels;
        const QList<Customer> local = test::runTask(customers->localCustomers());
        for (const CustomerLocation& location : local[0].locations) {
            labels.append(location.label + (location.isDefault ? u"*"_qs : QString()));
        }
        labels.sort();
        return labels;
    };

    // Passing an id makes this an edit: it goes out as a PUT to the location's own path instead of
    // a POST under the customer.
    test::runTask(customers->saveLocation({ .customerId = anu.id,
        .address = u"4 Hill Rd"_qs,
        .label = u"Office"_qs,
        .isDefault = true,
        .id = office.id }));
    EXPECT_EQ(f.requests().constLast(), u"PUT /customer-locations/"_qs + office.id);
    // Home lost its star although the request named just Office. The flag is moved for the
    // customer as a whole.
    EXPECT_EQ(defaults(), (QStringList { u"Home"_qs, u"Office*"_qs }));

    // The service refuses a latitude out of range: every flag is as it was.
    EXPECT_THROW(test::runTask(customers->saveLocation({ .customerId = anu.id,
                     .address = u"1 Beach Rd"_qs,
                     .label = u"Home"_qs,
                     .isDefault = true,
                     .latitude = 95.0,
                     .longitude = 76.0,
                     .id = home.id })),
        AppApiException);
    // The refused save asked for Home as the default. Had its local write stayed, this would read
    // Home* and Office.
    EXPECT_EQ(defaults(), (QStringList { u"Home"_qs, u"Office*"_qs }));
}

TEST_F(CustomersRepositoryTest, MakingALocationDefaultOrDeletingItNeedsTheManagePermission)
{
    const Customer anu
        = test::runTask(customers->saveCustomer({ .name = u"Anu"_qs, .mobileNumber = u"9847000011"_qs }));
    const CustomerLocation home = test::runTask(customers->saveLocation(
        { .customerId = anu.id, .address = u"1 Beach Rd"_qs, .label = u"Home"_qs, .isDefault = true }));
    const CustomerLocation office = test::runTask(
        customers->saveLocation({ .customerId = anu.id, .address = u"3 Hill Rd"_qs, .label = u"Office"_qs }));
    // Reads through the customers member when called, so after each new sign-in below it uses that
    // member's repository.
    const auto shown = [&] {
        QStringList labels;
        for (const CustomerLocation& location : test::runTask(customers->listLocations(anu.id))) {
            labels.append(location.label + (location.isDefault ? u"*"_qs : QString()));
        }
        return labels;
    };
    struct Case {
        QString mobileNumber;
        bool allowed;
    };
    // The manager holds pos.access but not customers.manage; the admin holds it.
    for (const Case& member : { Case { u"9847000003"_qs, false }, Case { u"9847000002"_qs, true } }) {
        f.signIn(member.mobileNumber);
        // The repository is read again after the sign-in. The actions below reach it through the
        // member, so they run as the person now signed in.
        customers = f.session.container.read(customersRepositoryProvider);
        // The actions build on each other. Office becomes the default first and Home is deleted
        // next, which leaves Office* for the admin.
        for (const auto& [what, action] :
            { std::pair<const char*, std::function<QCoro::Task<>()>> {
                  "make default", [&] { return customers->setDefaultLocation(office.id); } },
                std::pair<const char*, std::function<QCoro::Task<>()>> {
                    "delete", [&] { return customers->deleteLocation(home.id); } } }) {
            if (member.allowed) {
                EXPECT_NO_THROW(test::runTask(action())) << what;
            } else {
                EXPECT_THROW(test::runTask(action()), AppApiException) << what;
                EXPECT_EQ(shown(), (QStringList { u"Home*"_qs, u"Office"_qs })) << what << ": put back";
            }
        }
    }
    EXPECT_EQ(shown(), QStringList { u"Office*"_qs });
}

TEST_F(CustomersRepositoryTest, AStaleTemporaryIdWritesNoSecondRowAndAPullRemovesOneLeftBehind)
{
    f.takeServiceDown();
    const Customer ravi = test::runTask(
        customers->saveCustomer({ .name = u"Offline Ravi"_qs, .mobileNumber = u"9847000022"_qs }));
    f.bringServiceBack();
    test::runTask(f.queue()->replay(f.owner(), true));
    // ravi.id is now out of date: replay gave the customer this id, while the ravi object still
    // holds the temporary one, as an open screen might.
    const QString raviId = json::readText(records().customers[0], "id");

    f.session.sandbox.service().requestLog().clear();
    // The old id is passed on purpose. The repository has to recognise it and write to the
    // service's id, or a second customer would appear.
    const Customer saved = test::runTask(
        customers->saveCustomer({ .id = ravi.id, .name = u"Ravi"_qs, .mobileNumber = u"9847000022"_qs }));
    const CustomerLocation home = test::runTask(customers->saveLocation(
        { .customerId = ravi.id, .address = u"1 Beach Rd"_qs, .label = u"Home"_qs, .isDefault = true }));
    EXPECT_EQ(saved.id, raviId);
    EXPECT_EQ(home.customerId, raviId);
    // Both requests carry the service's id, and the first is a PUT: the stale id is treated as a
    // known customer, not as a new one.
    EXPECT_EQ(f.requests(),
        (QStringList { u"PUT /customers/"_qs + raviId, u"POST /customers/"_qs + raviId + u"/locations"_qs }));
    QList<Customer> local = test::runTask(customers->localCustomers());
    ASSERT_EQ(local.size(), 1) << "no second customer under the temporary id";
    EXPECT_EQ(local[0].name, u"Ravi"_qs);
    EXPECT_EQ(local[0].locations.size(), 1);

    // A write from a screen that still held the temporary id, as earlier versions made it.
    test::runTask(f.database()->connection().transaction([ravi](sql::Session& session) {
        // Writes the rows directly through the database session, since the repository would
        // translate the stale id and never leave such a row.
        session.upsert(customerToLocal(ravi));
        session.upsert(customerLocationToLocal({ .id = u"location_1"_qs,
            .customerId = ravi.id,
            .label = u"Home"_qs,
            .address = u"1 Beach Rd"_qs }));
    }));
    // Confirms the setup: the real row and the leftover one stand side by side before the pull.
    ASSERT_EQ(test::runTask(customers->localCustomers()).size(), 2);

    // The pull has to do more than add and update. It also drops the row under the temporary id,
    // which the service never lists.
    test::runTask(customers->syncCustomers());
    local = test::runTask(customers->localCustomers());
    ASSERT_EQ(local.size(), 1);
    EXPECT_EQ(local[0].id, raviId);
}

} // namespace
} // namespace dovrenta
