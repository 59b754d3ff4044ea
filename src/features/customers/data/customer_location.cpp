/*
 * Carries delivery locations between the service's JSON, the CustomerLocation value and the local
 * database row, and reduces repeated default flags. The conversions copy the flag as they find it;
 * only normalizeDefaultLocations() compares locations with each other.
 */
#include "features/customers/data/customer_location.h"

#include "core/utils/clock.h"
#include "core/utils/format_error.h"
#include "core/utils/json.h"
#include "core/utils/listed_records.h"

#include <QSet>

namespace dovrenta {

CustomerLocation CustomerLocation::fromJson(const Json& value)
{
    if (!value.is_object()) {
        throw FormatError(QStringLiteral("Customer location payload must be an object."));
    }
    // A missing label becomes the text "Default", which says nothing about isDefault: that is read
    // from its own field.
    return CustomerLocation {
        .id = json::readText(value, "id"),
        .customerId = json::readText(value, "customer_id"),
        .label = json::readOptionalText(value, "label").value_or(QStringLiteral("Default")),
        .address = json::readText(value, "address"),
        .isDefault = json::isTrue(json::find(value, "is_default")),
        .googleMapsLink = json::readOptionalText(value, "google_maps_link"),
        .latitude = json::readOptionalDouble(value, "latitude"),
        .longitude = json::readOptionalDouble(value, "longitude"),
    };
}

QList<CustomerLocation> CustomerLocation::listFromJson(const Json& value)
{
    return readListAnswer<CustomerLocation>(value, "customer locations");
}

LocalCustomerLocationsCompanion customerLocationToLocal(const CustomerLocation& location)
{
    // The row is stamped with the time of this call, and customerLocationFromLocal() does not
    // carry that time back.
    LocalCustomerLocationsCompanion row = LocalCustomerLocationsCompanion::insert(location.id,
        location.customerId, location.label, location.address, Clock::current().now().toLocalTime());
    row.isDefault = location.isDefault;
    row.googleMapsLink = location.googleMapsLink;
    row.latitude = location.latitude;
    row.longitude = location.longitude;
    return row;
}

CustomerLocation customerLocationFromLocal(const LocalCustomerLocation& row)
{
    return CustomerLocation {
        .id = row.id,
        .customerId = row.customerId,
        .label = row.label,
        .address = row.address,
        .isDefault = row.isDefault,
        .googleMapsLink = row.googleMapsLink,
        .latitude = row.latitude,
        .longitude = row.longitude,
    };
}

// Keeps the first default of each customer and clears later ones, so the order of the list decides
// which stays. Defaults for customers A, A and B come out as true, false, true. A customer without
// a default does not get one. The list is taken by value, so the caller's own copy is unchanged.
QList<CustomerLocation> normalizeDefaultLocations(QList<CustomerLocation> locations)
{
    QSet<QString> customersWithDefault;
    for (CustomerLocation& location : locations) {
        if (!location.isDefault) {
            continue;
        }
        if (customersWithDefault.contains(location.customerId)) {
            location.isDefault = false;
        } else {
            customersWithDefault.insert(location.customerId);
        }
    }
    return locations;
}

} // namespace dovrenta
