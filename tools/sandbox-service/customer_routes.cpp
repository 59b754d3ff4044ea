/*
 * Answers the customer and delivery location requests of signed-in staff from the restaurant's
 * JSON records. Each route builds a CustomerCall, which gives the handler the caller's own
 * records, the request and the path parameters. Handlers that save fill a new or copied object
 * first and store it only when no field was refused, so a refusal leaves the records as they were.
 * A location is held twice, in the flat `customerLocations` and in its customer's "locations";
 * storeLocation, eraseLocation and makeOnlyDefault change both so that they stay in step.
 */
#include "customer_routes.h"

#include "records_routes.h"
#include "staff_routes.h"

#include <cmath>

namespace dovrenta::sandbox {

namespace {

// Holds references only, so it lives no longer than the request it is built for.
struct CustomerCall {
    TenantRecords& records;
    const SandboxRequest& request;
    const RouteParams& params;

    QString id() const { return params.value(QStringLiteral("id")); }
};

using CustomerHandler = std::function<SandboxReply(CustomerCall&)>;

SandboxReply itemMissing()
{
    return failureReply(404, notFound, QStringLiteral("The requested item could not be found."));
}

// Returns a pointer into `list`, or nullptr for an unknown id. Adding to the list or erasing from
// it can leave the pointer dangling, so callers copy what they need before such a change.
Json* withId(Json& list, const QString& id)
{
    for (Json& item : list) {
        if (json::readText(item, "id") == id) {
            return &item;
        }
    }
    return nullptr;
}

// Checks and fills the fields of a customer from the request; nothing when they are fine.
std::optional<SandboxReply> readCustomer(const SandboxRequest& request, Json& customer)
{
    const std::optional<Json> body = objectBody(request);
    // A missing body gives an empty name and is refused just below, which is what makes the later
    // uses of `*body` valid.
    const QString name = body ? json::readText(*body, "name").trimmed() : QString();
    if (name.isEmpty()) {
        return invalidField("name", QStringLiteral("The customer's name is required."));
    }
    customer["name"] = name.toStdString();
    customer["mobile_number"] = json::readText(*body, "mobile_number").toStdString();
    // The fields are replaced, not merged: an update that leaves out "is_active" makes the
    // customer active again.
    customer["is_active"] = json::readBool(*body, "is_active", true);
    // Looks the key up first so that absent notes are passed on as no value, apart from notes that
    // are sent but empty.
    customer["notes"] = json::optionalText(
        json::find(*body, "notes") ? std::optional(json::readText(*body, "notes")) : std::nullopt);
    customer["updated_at"] = nowText();
    return std::nullopt;
}

// The customers whose name or mobile number holds the request's "search", ignoring case; all without one.
Json customersFound(const Json& customers, const SandboxRequest& request)
{
    const QString search
        = request.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).trimmed();
    if (search.isEmpty()) {
        return customers;
    }
    // Builds a list of copies, in the stored order; a customer that matches by both name and
    // number is added once.
    Json found = Json::array();
    for (const Json& customer : customers) {
        if (json::readText(customer, "name").contains(search, Qt::CaseInsensitive)
            || json::readText(customer, "mobile_number").contains(search, Qt::CaseInsensitive)) {
            found.push_back(customer);
        }
    }
    return found;
}

// A coordinate of the body: absent or null stays null; anything else must be
// a number within `limit` degrees.
std::optional<SandboxReply> readCoordinate(const Json& body, const char* key, double limit, Json& location)
{
    const Json* value = json::find(body, key);
    if (value == nullptr || value->is_null()) {
        location[key] = nullptr;
        return std::nullopt;
    }
    // The type is tested first because get<double>() throws on a text. NaN compares false with any
    // limit, so it needs the isfinite test. The limit itself is allowed: latitude 90 passes, 90.5
    // is refused.
    if (!value->is_number() || !std::isfinite(value->get<double>())
        || std::abs(value->get<double>()) > limit) {
        return invalidField(key, QStringLiteral("Enter a valid %1.").arg(QString::fromLatin1(key)));
    }
    // Stores the number as it was sent, so a whole number stays one.
    location[key] = *value;
    return std::nullopt;
}

// Checks and fills the fields of a location from the request.
std::optional<SandboxReply> readLocation(const SandboxRequest& request, Json& location)
{
    const std::optional<Json> body = objectBody(request);
    if (!body) {
        return invalidField("label", QStringLiteral("A location needs its fields."));
    }
    // A good latitude is already written when the longitude is refused, so `location` must be an
    // object that the caller can throw away.
    for (const auto& [key, limit] : { std::pair { "latitude", 90.0 }, std::pair { "longitude", 180.0 } }) {
        if (auto refusal = readCoordinate(*body, key, limit, location)) {
            return refusal;
        }
    }
    const QString label = json::readText(*body, "label").trimmed();
    // A label of spaces only counts as empty and becomes "Default" too.
    location["label"] = label.isEmpty() ? "Default" : label.toStdString();
    location["address"] = json::readText(*body, "address").trimmed().toStdString();
    // Left out means false, on an update as well: the earlier value is not kept.
    location["is_default"] = json::readBool(*body, "is_default", false);
    location["google_maps_link"] = json::optionalText(json::readOptionalText(*body, "google_maps_link"));
    location["updated_at"] = nowText();
    return std::nullopt;
}

// The customer's locations in both lists: only `locationId` stays default.
void makeOnlyDefault(TenantRecords& records, const QString& customerId, const QString& locationId)
{
    // Writes the flag on each location of the customer, so the old default is cleared in the same
    // pass that sets the new one. With an id that matches none of them, all end up false.
    const auto adjust = [&](Json& list) {
        for (Json& location : list) {
            if (json::readText(location, "customer_id") == customerId) {
                location["is_default"] = json::readText(location, "id") == locationId;
            }
        }
    };
    adjust(records.customerLocations);
    // The nested copies need the same flags, since the customer is answered with them.
    if (Json* customer = withId(records.customers, customerId)) {
        adjust((*customer)["locations"]);
    }
}

// The location stored in both lists: replaced where it is, else added.
void storeLocation(TenantRecords& records, const Json& location)
{
    const QString id = json::readText(location, "id");
    const auto put = [&](Json& list) {
        // A customer without a list of locations gets an empty one here, because the search and
        // the push below need an array.
        if (!list.is_array()) {
            list = Json::array();
        }
        if (Json* stored = withId(list, id)) {
            *stored = location;
        } else {
            list.push_back(location);
        }
    };
    put(records.customerLocations);
    if (Json* customer = withId(records.customers, json::readText(location, "customer_id"))) {
        put((*customer)["locations"]);
    }
    // Runs after both lists hold the location, so that the pass finds it there and takes the flag
    // from the customer's others.
    if (json::readBool(location, "is_default", false)) {
        makeOnlyDefault(records, json::readText(location, "customer_id"), id);
    }
}

// Removes the location from the customer's nested list and then from the flat one. No other
// location takes over when the default one is deleted.
void eraseLocation(TenantRecords& records, const Json& location)
{
    const QString id = json::readText(location, "id");
    const auto erase = [&id](Json& list) {
        if (!list.is_array()) {
            return;
        }
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (json::readText(*it, "id") == id) {
                // Erasing invalidates the iterator, so the search ends here; storeLocation
                // replaces by id, so it adds no second entry with the same one.
                list.erase(it);
                return;
            }
        }
    };
    if (Json* customer = withId(records.customers, json::readText(location, "customer_id"))) {
        erase((*customer)["locations"]);
    }
    erase(records.customerLocations);
}

SandboxReply customerLocations(CustomerCall& call)
{
    // Tells an unknown customer, answered with 404, from a known one without locations, who gets
    // an empty list.
    if (withId(call.records.customers, call.id()) == nullptr) {
        return itemMissing();
    }
    Json locations = Json::array();
    for (const Json& location : call.records.customerLocations) {
        if (json::readText(location, "customer_id") == call.id()) {
            locations.push_back(location);
        }
    }
    return successReply(locations);
}

SandboxReply createCustomer(CustomerCall& call)
{
    Json customer { { "id", newRecordId() } };
    if (auto refusal = readCustomer(call.request, customer)) {
        return *refusal;
    }
    // A new customer starts without locations, whatever the body holds; they are added through
    // createLocation.
    customer["locations"] = Json::array();
    call.records.customers.push_back(customer);
    return successReply(customer, QStringLiteral("Customer saved."));
}

SandboxReply updateCustomer(CustomerCall& call)
{
    Json* customer = withId(call.records.customers, call.id());
    if (customer == nullptr) {
        return itemMissing();
    }
    // Works on a copy because readCustomer writes field by field. What it does not write, such as
    // "id" and "locations", is carried over from the stored customer.
    Json changed = *customer;
    if (auto refusal = readCustomer(call.request, changed)) {
        return *refusal;
    }
    *customer = changed;
    return successReply(*customer, QStringLiteral("Customer saved."));
}

SandboxReply createLocation(CustomerCall& call)
{
    if (withId(call.records.customers, call.id()) == nullptr) {
        return itemMissing();
    }
    // The customer comes from the path and not from the body, and was found above, so the location
    // has an owner to be nested under.
    Json location { { "id", newRecordId() }, { "customer_id", call.id().toStdString() } };
    if (auto refusal = readLocation(call.request, location)) {
        return *refusal;
    }
    storeLocation(call.records, location);
    return successReply(location, QStringLiteral("Location saved."));
}

SandboxReply updateLocation(CustomerCall& call)
{
    const Json* stored = withId(call.records.customerLocations, call.id());
    if (stored == nullptr) {
        return itemMissing();
    }
    // The copy brings "id" and "customer_id" along, and readLocation touches neither, so an update
    // cannot move a location to another customer.
    Json location = *stored;
    if (auto refusal = readLocation(call.request, location)) {
        return *refusal;
    }
    storeLocation(call.records, location);
    return successReply(location, QStringLiteral("Location saved."));
}

SandboxReply makeDefault(CustomerCall& call)
{
    const Json* stored = withId(call.records.customerLocations, call.id());
    if (stored == nullptr) {
        return itemMissing();
    }
    // Only flags change here and the flat list keeps its size, so the lookup for the reply finds
    // the same location again.
    makeOnlyDefault(call.records, json::readText(*stored, "customer_id"), call.id());
    return successReply(
        *withId(call.records.customerLocations, call.id()), QStringLiteral("Default location updated."));
}

SandboxReply deleteLocation(CustomerCall& call)
{
    const Json* stored = withId(call.records.customerLocations, call.id());
    if (stored == nullptr) {
        return itemMissing();
    }
    // Passes a copy because the erasing shifts the list that `stored` points into.
    eraseLocation(call.records, Json(*stored));
    return successReply(nullptr, QStringLiteral("Location deleted."));
}

} // namespace

void addCustomerRoutes(SandboxRouter& router, SandboxSessions& sessions, SandboxRecords& records)
{
    // The registered route keeps its handler by value but `records` by reference, so the records
    // must outlive the router.
    const auto on = [&](const QByteArray& method, const char* path, CustomerHandler handler) {
        router.add(method, apiRoute(path),
            forStaff(sessions,
                [&records, handler](
                    const SandboxCaller& caller, const SandboxRequest& request, const RouteParams& params) {
                    // The records are picked by the caller's tenant on each request, so an id of
                    // another restaurant is simply not found.
                    CustomerCall call { records.of(*caller.tenant), request, params };
                    return handler(call);
                }));
    };
    // Searches before paging, so the pages are cut from the matches and not from the full list.
    on("GET", "/customers", [&records](CustomerCall& call) {
        return pageOf(customersFound(call.records.customers, call.request), call.request, records.pageSize());
    });
    on("POST", "/customers", &createCustomer);
    on("PUT", "/customers/{id}", &updateCustomer);
    on("GET", "/customers/{id}/locations", &customerLocations);
    on("POST", "/customers/{id}/locations", &createLocation);
    // Answers the flat list of the whole restaurant in one reply, without pages.
    on("GET", "/customer-locations",
        [](CustomerCall& call) { return successReply(call.records.customerLocations); });
    on("PUT", "/customer-locations/{id}", &updateLocation);
    on("POST", "/customer-locations/{id}/default", &makeDefault);
    on("DELETE", "/customer-locations/{id}", &deleteLocation);
}

} // namespace dovrenta::sandbox
