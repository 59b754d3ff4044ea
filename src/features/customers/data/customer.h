#pragma once

#include "core/database/tables/local_customers.h"
#include "core/utils/json.h"
#include "features/customers/data/customer_location.h"

#include <QList>
#include <QString>

#include <optional>

namespace dovrenta {

// A customer of the restaurant with the saved delivery locations.
struct Customer {
    QString id;
    QString name;
    QString mobileNumber;
    bool isActive = true;
    std::optional<QString> notes;
    QList<CustomerLocation> locations;

    // Throws FormatError for anything but an object, for "locations" that is
    // not a list and for a location that is not an object. Only the JSON
    // literal false reads as inactive.
    static Customer fromJson(const Json& value);

    // The first location flagged default, else the first location, else none.
    std::optional<CustomerLocation> defaultLocation() const;

    bool operator==(const Customer&) const = default;
};

// The local_customers row of a customer (its locations live in their own
// table); `updated_at` is the moment of the write.
LocalCustomersCompanion customerToLocal(const Customer& customer);
Customer customerFromLocal(const LocalCustomer& row, QList<CustomerLocation> locations);

} // namespace dovrenta
