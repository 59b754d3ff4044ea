/*
 * Carries a customer between the service's JSON, the Customer value and the row of the local
 * database. Locations travel inside the JSON but not in the row, so storing a customer takes a
 * separate write for them, and reading one back needs them passed in.
 */
#include "features/customers/data/customer.h"

#include "core/utils/clock.h"
#include "core/utils/format_error.h"
#include "core/utils/json.h"

#include <algorithm>

namespace dovrenta {

Customer Customer::fromJson(const Json& value)
{
    if (!value.is_object()) {
        throw FormatError(QStringLiteral("Customer payload must be an object."));
    }
    // is_boolean() is tested before get<bool>(), so a null, a number or the text "false" leaves
    // the customer active instead of being read as a bool.
    const Json* active = json::find(value, "is_active");
    const Json* locations = json::find(value, "locations");
    return Customer {
        .id = json::readText(value, "id"),
        .name = json::readText(value, "name"),
        .mobileNumber = json::readText(value, "mobile_number"),
        .isActive = !(active != nullptr && active->is_boolean() && !active->get<bool>()),
        .notes = json::readOptionalText(value, "notes"),
        .locations
        = locations != nullptr ? CustomerLocation::listFromJson(*locations) : QList<CustomerLocation>(),
    };
}

std::optional<CustomerLocation> Customer::defaultLocation() const
{
    const auto flagged = std::find_if(locations.begin(), locations.end(),
        [](const CustomerLocation& location) { return location.isDefault; });
    if (flagged != locations.end()) {
        return *flagged;
    }
    // first() requires a list that is not empty, hence the check.
    return locations.isEmpty() ? std::nullopt : std::optional<CustomerLocation>(locations.first());
}

LocalCustomersCompanion customerToLocal(const Customer& customer)
{
    // insert() takes the columns given here; the active flag and the notes are set on the row
    // afterwards and would be missing without those lines.
    LocalCustomersCompanion row = LocalCustomersCompanion::insert(
        customer.id, customer.name, customer.mobileNumber, Clock::current().now().toLocalTime());
    row.isActive = customer.isActive;
    row.notes = customer.notes;
    return row;
}

Customer customerFromLocal(const LocalCustomer& row, QList<CustomerLocation> locations)
{
    return Customer {
        .id = row.id,
        .name = row.name,
        .mobileNumber = row.mobileNumber,
        .isActive = row.isActive,
        .notes = row.notes,
        .locations = std::move(locations),
    };
}

} // namespace dovrenta
