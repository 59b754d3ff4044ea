/*
 * Checks how customer and location records are read from JSON, how default flags are settled and
 * how records survive the local tables. JSON goes through fromJson, which fills in missing fields
 * and throws FormatError when the overall shape is wrong. The default-location rules are then
 * tried on hand-made records. The last test turns a parsed customer into rows and back, and it is
 * the one test here that opens a database.
 */
#include "core/database/local_database.h"
#include "core/utils/format_error.h"
#include "features/customers/data/customer.h"
#include "run_task.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

TEST(CustomerRecordTest, FlagsAndNumbersAreReadAsTheServiceMeansThem)
{
    // Active is the fallback: a missing field, the number 0 and the text "false" all read as
    // active, and just a JSON false switches it off.
    EXPECT_TRUE(Customer::fromJson(Json::object()).isActive);
    EXPECT_TRUE(Customer::fromJson({ { "is_active", 0 } }).isActive);
    EXPECT_TRUE(Customer::fromJson({ { "is_active", "false" } }).isActive);
    EXPECT_FALSE(Customer::fromJson({ { "is_active", false } }).isActive);

    const CustomerLocation bare = CustomerLocation::fromJson(Json::object());
    EXPECT_EQ(bare.label, u"Default");
    EXPECT_FALSE(bare.isDefault);
    // The default flag leans the other way from isActive. It needs a JSON true, so a missing field
    // or the number 1 leaves it off.
    EXPECT_FALSE(CustomerLocation::fromJson({ { "is_default", 1 } }).isDefault);
    EXPECT_TRUE(CustomerLocation::fromJson({ { "is_default", true } }).isDefault);
    EXPECT_EQ(CustomerLocation::fromJson({ { "latitude", "12.5" } }).latitude, 12.5);
    // Text holding a number is parsed, but empty text and a bool give no value instead of 0, which
    // would be a real latitude.
    EXPECT_EQ(CustomerLocation::fromJson({ { "latitude", "" } }).latitude, std::nullopt);
    EXPECT_EQ(CustomerLocation::fromJson({ { "latitude", true } }).latitude, std::nullopt);
}

TEST(CustomerRecordTest, MalformedShapesAreParseFailures)
{
    EXPECT_THROW(Customer::fromJson(Json::array()), FormatError);
    EXPECT_THROW(Customer::fromJson({ { "locations", "none" } }), FormatError);
    EXPECT_TRUE(Customer::fromJson({ { "locations", nullptr } }).locations.isEmpty());
    // A location that is no object with an id is left out; the others stay.
    const Customer customer = Customer::fromJson(
        { { "locations", Json::array({ 1, Json { { "label", "Home" } }, Json { { "id", "l1" } } }) } });
    // ASSERT ends the test here on a wrong count, because front() below needs a non-empty list.
    ASSERT_EQ(customer.locations.size(), 1);
    EXPECT_EQ(customer.locations.front().id, QStringLiteral("l1"));
}

TEST(CustomerRecordTest, OneDefaultPerCustomerAndTheDefaultLocation)
{
    const auto location = [](const char* id, const char* customer, bool isDefault) {
        return CustomerLocation {
            .id = QString::fromUtf8(id), .customerId = QString::fromUtf8(customer), .isDefault = isDefault
        };
    };
    // Within c1 the first flagged location in list order wins, so b keeps its flag and c loses it.
    // d is the default of another customer, c2, and is left alone. Order and length stay as they
    // were.
    const QList<CustomerLocation> normalized = normalizeDefaultLocations({ location("a", "c1", false),
        location("b", "c1", true), location("c", "c1", true), location("d", "c2", true) });
    EXPECT_EQ(normalized,
        (QList<CustomerLocation> { location("a", "c1", false), location("b", "c1", true),
            location("c", "c1", false), location("d", "c2", true) }));

    Customer customer;
    EXPECT_EQ(customer.defaultLocation(), std::nullopt);
    customer.locations = { location("a", "c1", false), location("b", "c1", true) };
    EXPECT_EQ(customer.defaultLocation()->id, u"b");
    // With no flagged location the first in the list stands in, so a customer with locations still
    // has a default.
    customer.locations = { location("a", "c1", false) };
    EXPECT_EQ(customer.defaultLocation()->id, u"a");
}

TEST(CustomerRecordTest, LocalRowsRoundTrip)
{
    const Customer customer
        = Customer::fromJson(Json::parse(R"({"id": "c1", "name": "Anu", "mobile_number": "98",
        "is_active": false, "notes": "gate 2",
        "locations": [{"id": "l1", "customer_id": "c1", "label": "Home", "address": "MG Road",
                       "is_default": true, "latitude": 9.5, "google_maps_link": "https://maps/x"}]})"));
    LocalDatabase database;
    test::runTask(database.localCustomers().upsert(customerToLocal(customer)));
    // The location goes to a table of its own, so customerFromLocal needs the location rows handed
    // in beside the customer row.
    test::runTask(
        database.localCustomerLocations().upsert(customerLocationToLocal(customer.locations.front())));
    const auto customers = test::runTask(database.localCustomers().select().get());
    const auto locations = test::runTask(database.localCustomerLocations().select().get());
    ASSERT_EQ(customers.size(), 1u);
    ASSERT_EQ(locations.size(), 1u);
    EXPECT_EQ(
        customerFromLocal(customers.front(), { customerLocationFromLocal(locations.front()) }), customer);
}

} // namespace
} // namespace dovrenta
