#include "features/customers/data/customer_location.h"

#include "core/sync/record_fields.h"
#include "core/utils/clock.h"
#include "core/utils/format_error.h"

#include <QSet>

namespace dovrenta {

namespace fields = record_fields;

CustomerLocation CustomerLocation::fromJson(const Json& value)
{
    if (!value.is_object()) {
        throw FormatError(QStringLiteral("Customer location payload must be an object."));
    }
    return CustomerLocation{
        .id = fields::text(value, "id").value_or(QString()),
        .customerId = fields::text(value, "customer_id").value_or(QString()),
        .label = fields::text(value, "label").value_or(QStringLiteral("Default")),
        .address = fields::text(value, "address").value_or(QString()),
        .isDefault = json::isTrue(json::find(value, "is_default")),
        .googleMapsLink = fields::text(value, "google_maps_link"),
        .latitude = fields::real(value, "latitude"),
        .longitude = fields::real(value, "longitude"),
    };
}

QList<CustomerLocation> CustomerLocation::listFromJson(const Json& value)
{
    if (value.is_null()) {
        return {};
    }
    if (!value.is_array()) {
        throw FormatError(QStringLiteral("Customer locations must be a list."));
    }
    QList<CustomerLocation> locations;
    for (const Json& element : value) {
        locations.append(fromJson(element));
    }
    return locations;
}

LocalCustomerLocationsCompanion customerLocationToLocal(const CustomerLocation& location)
{
    LocalCustomerLocationsCompanion row = LocalCustomerLocationsCompanion::insert(
        location.id, location.customerId, location.label, location.address, Clock::current().now().toLocalTime());
    row.isDefault = location.isDefault;
    row.googleMapsLink = location.googleMapsLink;
    row.latitude = location.latitude;
    row.longitude = location.longitude;
    return row;
}

CustomerLocation customerLocationFromLocal(const LocalCustomerLocation& row)
{
    return CustomerLocation{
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
