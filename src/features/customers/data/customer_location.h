#pragma once

#include "core/database/tables/local_customer_locations.h"
#include "core/utils/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace dovrenta {

// A saved delivery location of a customer.
struct CustomerLocation {
    QString id;
    QString customerId;
    QString label;
    QString address;
    bool isDefault = false;
    std::optional<QString> googleMapsLink;
    std::optional<double> latitude;
    std::optional<double> longitude;

    // Throws FormatError for anything but an object. "is_default" counts only
    // as the JSON literal true; the coordinates read numbers and number texts.
    static CustomerLocation fromJson(const Json& value);
    // A list of location objects; null reads as empty. Throws FormatError for
    // any other value and for an element that is not an object.
    static QList<CustomerLocation> listFromJson(const Json& value);

    bool operator==(const CustomerLocation&) const = default;
};

// The full local row; `updated_at` is the moment of the write.
LocalCustomerLocationsCompanion customerLocationToLocal(const CustomerLocation& location);
CustomerLocation customerLocationFromLocal(const LocalCustomerLocation& row);

// Walking the list in order, the first location flagged default of each
// customer keeps the flag and every later one of that customer loses it.
QList<CustomerLocation> normalizeDefaultLocations(QList<CustomerLocation> locations);

} // namespace dovrenta
