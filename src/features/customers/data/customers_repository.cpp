/*
 * Keeps customers and their delivery locations in two local tables and reconciles them with the
 * service. A pull begins a ServicePull, fetches, turns the answer into rows and stores them
 * through a PullGuard, which decides what may be deleted or overwritten. A save or delete resolves
 * the record's current id, reads the rows it may have to put back, and hands writeLocalFirst a
 * request with an apply and a restore step. Screens read through watched streams that run their
 * query again when one of the tables they name changes. The providers at the end build the
 * repository and key those streams by search text or customer id.
 */
#include "features/customers/data/customers_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_client_provider.h"
#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"
#include "core/database/sql/table_accessor.h"
#include "core/offline/local_first_write.h"
#include "core/offline/offline_queue_providers.h"
#include "core/offline/service_pull.h"
#include "core/offline/temporary_id.h"
#include "core/utils/format_error.h"
#include "core/utils/listed_records.h"
#include "features/auth/application/auth_controller.h"

#include <QHash>

namespace dovrenta {

namespace {

// A customer's row and, when it carries any, its full set of locations.
struct StoredCustomer {
    QString id;
    LocalCustomersCompanion row;
    // No value means that the customer came without locations, and the pull then leaves the local
    // ones alone. An engaged but empty vector would mean something else: storeLocationsOf would
    // treat every local location of the customer as unlisted.
    std::optional<std::vector<LocalCustomerLocationsCompanion>> locations;
};

// Converts one fetched customer ahead of the store step. The locations pass through
// normalizeDefaultLocations, so at most one row of a customer is flagged default: flags true,
// false, true become true, false, false.
StoredCustomer storedCustomer(const Customer& customer)
{
    StoredCustomer stored { customer.id, customerToLocal(customer), std::nullopt };
    if (!customer.locations.isEmpty()) {
        stored.locations.emplace();
        for (const CustomerLocation& location : normalizeDefaultLocations(customer.locations)) {
            stored.locations->push_back(customerLocationToLocal(location));
        }
    }
    return stored;
}

// Reads both tables once and joins them in memory by customer id, so the number of queries stays
// at two however many customers there are.
QList<Customer> readCustomers(sql::Session& session)
{
    QHash<QString, QList<CustomerLocation>> locations;
    // False sorts below true, so the descending order puts the default first. The flag is the only
    // sort key, which leaves the order among the other locations open.
    for (const LocalCustomerLocation& row : session.get(sql::Query<LocalCustomerLocation>().orderBy(
             LocalCustomerLocations::isDefault, sql::SortOrder::Descending))) {
        locations[row.customerId].append(customerLocationFromLocal(row));
    }
    QList<Customer> customers;
    for (const LocalCustomer& row : session.get(sql::Query<LocalCustomer>().orderBy(LocalCustomers::name))) {
        // For a customer without locations, value() returns an empty list and adds nothing to the
        // hash.
        customers.append(customerFromLocal(row, locations.value(row.id)));
    }
    return customers;
}

// `text` as a LIKE pattern that matches it anywhere: its own "%", "_" and
// the escape character match only themselves.
QString containsPattern(const QString& text)
{
    QString escaped = text;
    // The backslash has to be doubled first. Done last, it would also double the backslashes put
    // before "%" and "_", and those would be wildcards again. The text 5%_a becomes 5\%\_a here,
    // and the pattern returned is %5\%\_a%.
    escaped.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    // These outer wildcards are added after the escaping, so they keep their special meaning and
    // let the text match at any position.
    return u'%' + escaped + u'%';
}

// The ids of the customers whose name or mobile number holds a text: the
// statement for its pattern (containsPattern), bound twice.
const QByteArray matching
    = "SELECT id FROM local_customers WHERE name LIKE ? ESCAPE '\\' OR mobile_number LIKE ? ESCAPE '\\'";

// The ids of the customers whose name or mobile number holds `text` (Latin
// letters in either case; every customer for an empty text), by name.
QStringList readCustomerIdsMatching(sql::Session& session, const QString& text)
{
    const QString pattern = containsPattern(text);
    QStringList ids;
    // Both conditions must test the same thing: the statement for an empty text has no
    // placeholders and takes no parameters, while the filtered one has two and takes the pattern
    // twice.
    session.query(
        { text.isEmpty() ? QByteArray("SELECT id FROM local_customers ORDER BY name")
                         : matching + " ORDER BY name",
            text.isEmpty() ? std::vector<sql::Param>() : std::vector<sql::Param> { pattern, pattern },
            LocalCustomers::tableName },
        [&](sql::Cursor& cursor) {
            while (cursor.next()) {
                ids.append(cursor.text(0));
            }
        });
    return ids;
}

// The customers whose name or mobile number holds `text` (Latin letters in
// either case), by name, each with its locations, the default first; the
// filter runs in SQL, so that only the matching rows are read.
QList<Customer> readCustomersMatching(sql::Session& session, const QString& text)
{
    // An empty text needs no filter, so the unfiltered reader answers it with the same order and
    // the same location lists.
    if (text.isEmpty()) {
        return readCustomers(session);
    }
    // The same pattern goes into both statements below, so their subqueries pick the same
    // customers and the locations read first are those of the customers read second.
    const QString pattern = containsPattern(text);
    QHash<QString, QList<CustomerLocation>> locations;
    // The id statement is embedded as a subquery. Its two placeholders are the only ones in the
    // whole statement, which is why the pattern is bound exactly twice.
    session.query({ "SELECT * FROM local_customer_locations WHERE customer_id IN (" + matching
                          + ") ORDER BY is_default DESC",
                      { pattern, pattern }, LocalCustomerLocations::tableName },
        [&](sql::Cursor& cursor) {
            // The columns are located once per statement, before the loop, and the result serves
            // each row.
            const auto indexes = sql::locateColumns<LocalCustomerLocations>(cursor);
            while (cursor.next()) {
                const auto row = sql::readRow<LocalCustomerLocation>(cursor, indexes);
                locations[row.customerId].append(customerLocationFromLocal(row));
            }
        });
    QList<Customer> customers;
    session.query({ "SELECT * FROM local_customers WHERE id IN (" + matching + ") ORDER BY name",
                      { pattern, pattern }, LocalCustomers::tableName },
        [&](sql::Cursor& cursor) {
            const auto indexes = sql::locateColumns<LocalCustomers>(cursor);
            while (cursor.next()) {
                const auto row = sql::readRow<LocalCustomer>(cursor, indexes);
                // The hash must be complete by now, because each customer is built together with
                // its list; this is why the locations are queried first.
                customers.append(customerFromLocal(row, locations.value(row.id)));
            }
        });
    return customers;
}

// The customer's local locations, the default first.
QList<CustomerLocation> readLocationsOf(sql::Session& session, const QString& customerId)
{
    QList<CustomerLocation> locations;
    for (const LocalCustomerLocation& row :
        session.get(sql::Query<LocalCustomerLocation>()
                        .where(LocalCustomerLocations::customerId.equals(customerId))
                        .orderBy(LocalCustomerLocations::isDefault, sql::SortOrder::Descending))) {
        locations.append(customerLocationFromLocal(row));
    }
    return locations;
}

// The customer's location rows as stored, for putting them back.
std::vector<LocalCustomerLocation> locationRowsOf(sql::Session& session, const QString& customerId)
{
    // Returns table rows, not CustomerLocation values. Going through customerLocationToLocal on
    // the way back would set updated_at to the moment of the restore instead of the stored one.
    return session.get(
        sql::Query<LocalCustomerLocation>().where(LocalCustomerLocations::customerId.equals(customerId)));
}

// Writes back only the rows it is given and removes none. A caller that added a row must delete
// that row itself, as saveLocation does; an empty snapshot changes nothing.
void restoreLocations(sql::Session& session, const std::vector<LocalCustomerLocation>& rows)
{
    for (const LocalCustomerLocation& row : rows) {
        session.upsert(sql::toCompanion(row));
    }
}

// The location becomes the only default of its customer; nothing when it is not stored.
void makeOnlyDefault(sql::Session& session, const QString& locationId)
{
    // Only the location's id is known here, so the row is read first to learn whose other
    // locations must lose the flag.
    const std::optional<LocalCustomerLocation> location = session.getSingle(
        sql::Query<LocalCustomerLocation>().where(LocalCustomerLocations::id.equals(locationId)));
    if (!location) {
        return;
    }
    // Only the flag is set in this companion, so the update leaves the label, address and other
    // columns of the rows as they are.
    LocalCustomerLocationsCompanion notDefault;
    notDefault.isDefault = false;
    // Clears the flag on all of the customer's rows, the chosen one included, and must therefore
    // run before the flag is set below. With A as default and B chosen, both are false after this
    // step and B alone is true after the next; in reverse order none would be.
    session.update(LocalCustomerLocations::customerId.equals(location->customerId), notDefault);
    LocalCustomerLocationsCompanion isDefault;
    isDefault.isDefault = true;
    session.update(LocalCustomerLocations::id.equals(locationId), isDefault);
}

// The service's full list of the customer's locations replaces the local one,
// leaving alone the rows the pull keeps.
void storeLocationsOf(sql::Session& session, const PullGuard& guard, const QString& customerId,
    const std::vector<LocalCustomerLocationsCompanion>& locations)
{
    QSet<QString> listed;
    for (const LocalCustomerLocationsCompanion& location : locations) {
        listed.insert(location.id.value());
    }
    // The condition limits the deletion to this customer. The ids in `listed` belong to one
    // customer, so without it the locations of the others would count as unlisted too. An empty
    // list makes each of this customer's rows a candidate, apart from those the guard keeps.
    guard.deleteUnlisted<LocalCustomerLocations>(
        session, listed, LocalCustomerLocations::customerId.equals(customerId));
    for (const LocalCustomerLocationsCompanion& location : locations) {
        // Goes through the guard and not through a plain upsert, so that a row the pull must keep
        // is not overwritten by the fetched one.
        guard.store(session, location);
    }
}

// The id is left out of the body: an edit names the customer in its path, and a new customer has
// only a temporary id. toStdString yields UTF-8, the encoding that the JSON text needs.
Json customerBody(const Customer& customer)
{
    Json body { { "name", customer.name.toStdString() },
        { "mobile_number", customer.mobileNumber.toStdString() }, { "is_active", customer.isActive } };
    if (customer.notes) {
        body["notes"] = customer.notes->toStdString();
    }
    return body;
}

Json locationBody(const CustomerLocation& location)
{
    Json body { { "label", location.label.toStdString() }, { "address", location.address.toStdString() },
        { "is_default", location.isDefault } };
    if (location.googleMapsLink) {
        body["google_maps_link"] = location.googleMapsLink->toStdString();
    }
    // Tests whether a coordinate is present, not its value, so a latitude of 0.0 is still sent.
    if (location.latitude) {
        body["latitude"] = *location.latitude;
    }
    if (location.longitude) {
        body["longitude"] = *location.longitude;
    }
    return body;
}

// Turns blank input into an absent value: "  " gives none and " gate 4 " gives "gate 4". Optional
// texts are thus not stored as empty or blank strings.
std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

} // namespace

// An instance must be owned by a shared_ptr, as customersRepositoryProvider creates it, because
// many of the coroutines call shared_from_this, which throws std::bad_weak_ptr for an object
// without such an owner.
CustomersRepository::CustomersRepository(std::shared_ptr<LocalDatabase> database,
    std::shared_ptr<ApiClient> api, std::shared_ptr<OfflineQueueRepository> queue,
    std::optional<QueueOwner> owner)
    : database_(std::move(database))
    , api_(std::move(api))
    , queue_(std::move(queue))
    , owner_(std::move(owner))
{ }

// Handed to getAllPages as the function that turns the data of a page into customers.
QList<Customer> CustomersRepository::customersFromData(const Json& data)
{
    return readListAnswer<Customer>(data, "customers");
}

QCoro::Task<QList<Customer>> CustomersRepository::listCustomers()
{
    // Holds the repository for as long as the coroutine runs. Its owner may let go of it while a
    // request is pending, for example when the provider builds a new one, and the members are
    // still needed after the wait.
    const auto self = shared_from_this();
    try {
        auto fetching = fetchAndStoreCustomers();
        co_return co_await std::move(fetching);
    } catch (const AppApiException& error) {
        // Only the lack of a usable answer leads to the local copy. Other API errors go on to the
        // caller, as do exceptions of other types, which this handler does not catch.
        if (error.code() != app_error_code::noUsableAnswer) {
            throw;
        }
    }
    // Stands after the handler because C++ does not allow co_await inside a catch block.
    auto reading = localCustomers();
    co_return co_await std::move(reading);
}

// Shares the fetch with listCustomers but has no fallback, so an exception from it reaches the
// caller.
QCoro::Task<> CustomersRepository::syncCustomers()
{
    const auto self = shared_from_this();
    auto fetching = fetchAndStoreCustomers();
    co_await std::move(fetching);
}

QCoro::Task<QList<Customer>> CustomersRepository::fetchAndStoreCustomers()
{
    const auto self = shared_from_this();
    // Has to come before the fetch. The queued writes go out in this step, so the list fetched
    // afterwards can already contain them; a list fetched earlier could bring back older values.
    auto beginning = ServicePull::begin(database_, queue_, owner_);
    const ServicePull pull = co_await std::move(beginning);
    auto fetching
        = api_->getAllPages<Customer>(QStringLiteral("/customers"), &CustomersRepository::customersFromData);
    const QList<Customer> fetched = co_await std::move(fetching);
    // The rows and the set of listed ids are prepared before the store step, and its callback
    // takes copies of both, so the database work does not depend on this coroutine's locals.
    std::vector<StoredCustomer> stored;
    QSet<QString> listed;
    for (const Customer& customer : fetched) {
        stored.push_back(storedCustomer(customer));
        listed.insert(customer.id);
    }
    auto storing = pull.store([stored, listed](sql::Session& session, const PullGuard& guard) {
        // The result holds the ids that were really deleted. A customer that is unlisted but kept
        // by the guard is not among them, so its locations are not removed below.
        const QStringList gone = guard.deleteUnlisted<LocalCustomers>(session, listed);
        if (!gone.isEmpty()) {
            session.deleteWhere(LocalCustomerLocations::customerId.isIn(gone));
        }
        for (const StoredCustomer& customer : stored) {
            guard.store(session, customer.row);
            // A listed customer without locations is skipped, so an answer that omits them does
            // not empty the local table. Removing the last location of a customer is left to the
            // pulls that fetch locations themselves.
            if (customer.locations) {
                storeLocationsOf(session, guard, customer.id, *customer.locations);
            }
        }
    });
    co_await std::move(storing);
    // This is the service's list as it was read, not a new read of the tables; the two can differ
    // where the guard kept a local row.
    co_return fetched;
}

QCoro::Task<> CustomersRepository::syncCustomerLocations()
{
    const auto self = shared_from_this();
    auto beginning = ServicePull::begin(database_, queue_, owner_);
    const ServicePull pull = co_await std::move(beginning);
    auto fetching = api_->pull<QList<CustomerLocation>>(
        QStringLiteral("/customer-locations"), &CustomerLocation::listFromJson);
    const ApiEnvelope<QList<CustomerLocation>> answer = co_await std::move(fetching);
    std::vector<LocalCustomerLocationsCompanion> rows;
    QSet<QString> listed;
    // The list spans many customers, and the flag is settled for each one separately: the first
    // default of one customer has no effect on that of another.
    for (const CustomerLocation& location : normalizeDefaultLocations(*answer.data)) {
        rows.push_back(customerLocationToLocal(location));
        listed.insert(location.id);
    }
    auto storing = pull.store([rows, listed](sql::Session& session, const PullGuard& guard) {
        // No customer condition is given, unlike in storeLocationsOf, because this answer covers
        // the locations of all customers. Used with the answer for a single customer, this call
        // would treat the rest as unlisted.
        guard.deleteUnlisted<LocalCustomerLocations>(session, listed);
        for (const LocalCustomerLocationsCompanion& row : rows) {
            guard.store(session, row);
        }
    });
    co_await std::move(storing);
}

QCoro::Task<QList<Customer>> CustomersRepository::localCustomers() const
{
    auto reading = database_->connection().run(&readCustomers);
    co_return co_await std::move(reading);
}

// Names both tables because each customer in the result carries its locations. The trimmed text is
// captured by value, since the query runs again long after the caller's string may be gone.
Stream<QList<Customer>> CustomersRepository::watchCustomers(const QString& search) const
{
    return sql::watchedStream<QList<Customer>>(database_->connection().shared_from_this(),
        { LocalCustomers::tableName, LocalCustomerLocations::tableName },
        [text = search.trimmed()](sql::Session& session) { return readCustomersMatching(session, text); });
}

// Names the customers table alone: no location column takes part in the filter, the order or the
// result, so a change of a location does not run this query again.
Stream<QStringList> CustomersRepository::watchCustomerIds(const QString& search) const
{
    return sql::watchedStream<QStringList>(database_->connection().shared_from_this(),
        { LocalCustomers::tableName },
        [text = search.trimmed()](sql::Session& session) { return readCustomerIdsMatching(session, text); });
}

Stream<std::optional<Customer>> CustomersRepository::watchCustomer(const QString& customerId) const
{
    return sql::watchedStream<std::optional<Customer>>(database_->connection().shared_from_this(),
        { LocalCustomers::tableName, LocalCustomerLocations::tableName },
        [customerId](sql::Session& session) -> std::optional<Customer> {
            const std::optional<LocalCustomer> row
                = session.getSingle(sql::Query<LocalCustomer>().where(LocalCustomers::id.equals(customerId)));
            // A customer that is not stored is an ordinary result and not an error. The stream
            // goes on, so the customer appears once a later write stores it.
            if (!row) {
                return std::nullopt;
            }
            return customerFromLocal(*row, readLocationsOf(session, customerId));
        });
}

// Takes the id by value because a coroutine outlives the caller's expression: a reference to a
// temporary string would dangle after the first suspension.
QCoro::Task<QList<CustomerLocation>> CustomersRepository::listLocations(QString customerId)
{
    const auto self = shared_from_this();
    try {
        auto beginning = ServicePull::begin(database_, queue_, owner_);
        const ServicePull pull = co_await std::move(beginning);
        auto fetching = api_->pull<QList<CustomerLocation>>(
            u"/customers/" + apiPathSegment(customerId) + u"/locations", &CustomerLocation::listFromJson);
        const ApiEnvelope<QList<CustomerLocation>> answer = co_await std::move(fetching);
        // An answer without data counts as an empty list. Storing that removes the customer's
        // local locations, except for those the guard keeps.
        const QList<CustomerLocation> locations
            = normalizeDefaultLocations(answer.data.value_or(QList<CustomerLocation>()));
        std::vector<LocalCustomerLocationsCompanion> rows;
        for (const CustomerLocation& location : locations) {
            rows.push_back(customerLocationToLocal(location));
        }
        auto storing = pull.store([customerId, rows](sql::Session& session, const PullGuard& guard) {
            storeLocationsOf(session, guard, customerId, rows);
        });
        co_await std::move(storing);
        co_return locations;
    } catch (const AppApiException& error) {
        if (error.code() != app_error_code::noUsableAnswer) {
            throw;
        }
    }
    // Reached only when there was no usable answer, since the successful path has already
    // returned. The local rows are left untouched in that case.
    auto reading = database_->connection().run(
        [customerId](sql::Session& session) { return readLocationsOf(session, customerId); });
    co_return co_await std::move(reading);
}

Stream<QList<CustomerLocation>> CustomersRepository::watchLocations(const QString& customerId) const
{
    return sql::watchedStream<QList<CustomerLocation>>(database_->connection().shared_from_this(),
        { LocalCustomerLocations::tableName },
        [customerId](sql::Session& session) { return readLocationsOf(session, customerId); });
}

QCoro::Task<QString> CustomersRepository::currentId(QString id) const
{
    // An empty id and one that the service issued need no lookup and come back unchanged. The
    // queue is asked only about the rest, the ids made on this device.
    if (id.isEmpty() || full_pull::isServerId(id)) {
        co_return id;
    }
    auto resolving = queue_->currentId(std::move(id));
    co_return co_await std::move(resolving);
}

QCoro::Task<Customer> CustomersRepository::saveCustomer(CustomerDraft draft)
{
    const auto self = shared_from_this();
    // The id is resolved before anything else uses it, because the row lookup, the request path
    // and the restore step must all name the same record.
    if (draft.id) {
        auto resolving = currentId(*draft.id);
        draft.id = co_await std::move(resolving);
    }
    // Only a draft without an id counts as new. It gets a temporary id and goes out as POST; a
    // draft with an id goes out as PUT.
    const bool created = !draft.id.has_value();
    // The locations are left empty on purpose of no loss: the steps below write the customer's own
    // row only, so saved locations stay in their table.
    const Customer customer { .id = created ? makeTemporaryId(u"customer") : *draft.id,
        .name = draft.name.trimmed(),
        .mobileNumber = draft.mobileNumber.trimmed(),
        .isActive = draft.isActive,
        .notes = trimmedOrNone(draft.notes) };
    auto reading = database_->connection().run([id = customer.id](sql::Session& session) {
        return session.getSingle(sql::Query<LocalCustomer>().where(LocalCustomers::id.equals(id)));
    });
    // Must be read before the write, since the apply step replaces the row. It is empty when the
    // customer is not stored yet, as for a new one.
    const std::optional<LocalCustomer> previous = co_await std::move(reading);
    const LocalCustomersCompanion row = customerToLocal(customer);
    LocalFirstWrite write { .method = created ? QStringLiteral("POST") : QStringLiteral("PUT"),
        .path = created ? QStringLiteral("/customers") : u"/customers/" + apiPathSegment(customer.id),
        .body = customerBody(customer),
        .apply = [row](sql::Session& session) { session.upsert(row); },
        .restore =
            [id = customer.id, previous](sql::Session& session) {
                // Covers both kinds of save. For a new customer the deletion is the whole undo, as
                // there is no previous row; for an edit the old row is put back after it.
                session.deleteWhere(LocalCustomers::id.equals(id));
                if (previous) {
                    session.upsert(sql::toCompanion(*previous));
                }
            },
        .createsTemporaryId = created ? customer.id : QString() };
    auto writing = writeLocalFirst(database_, api_, queue_, owner_, std::move(write));
    const LocalFirstOutcome outcome = co_await std::move(writing);
    // The callback writes the customer's row alone, so any locations within the service's copy are
    // not stored by this save.
    auto keeping = keepServiceCopy<Customer>(database_, customer, outcome, created, &Customer::fromJson,
        [](sql::Session& session, const Customer& stored) { session.upsert(customerToLocal(stored)); });
    co_return co_await std::move(keeping);
}

QCoro::Task<CustomerLocation> CustomersRepository::saveLocation(CustomerLocationDraft draft)
{
    const auto self = shared_from_this();
    // Both ids may have been made on this device, so each is resolved. The customer's id matters
    // even for a new location, because the path of its POST contains it.
    auto resolvingCustomer = currentId(draft.customerId);
    draft.customerId = co_await std::move(resolvingCustomer);
    if (draft.id) {
        auto resolving = currentId(*draft.id);
        draft.id = co_await std::move(resolving);
    }
    const bool created = !draft.id.has_value();
    // Only the link is trimmed, with a blank one becoming none; the label and the address are
    // taken as the draft gives them.
    const CustomerLocation location { .id = created ? makeTemporaryId(u"location") : *draft.id,
        .customerId = draft.customerId,
        .label = draft.label,
        .address = draft.address,
        .isDefault = draft.isDefault,
        .googleMapsLink = draft.googleMapsLink ? trimmedOrNone(*draft.googleMapsLink) : std::nullopt,
        .latitude = draft.latitude,
        .longitude = draft.longitude };
    // The snapshot takes in every location of the customer and not just the saved one, because a
    // new default also changes the flag on the others.
    auto reading = database_->connection().run([customerId = location.customerId](sql::Session& session) {
        return locationRowsOf(session, customerId);
    });
    const std::vector<LocalCustomerLocation> before = co_await std::move(reading);
    const LocalCustomerLocationsCompanion row = customerLocationToLocal(location);
    LocalFirstWrite write { .method = created ? QStringLiteral("POST") : QStringLiteral("PUT"),
        .path = created ? QString(u"/customers/" + apiPathSegment(location.customerId) + u"/locations")
                        : QString(u"/customer-locations/" + apiPathSegment(location.id)),
        .body = locationBody(location),
        .apply =
            [row, id = location.id, isDefault = location.isDefault](sql::Session& session) {
                // The row must be stored before makeOnlyDefault runs, since that looks the
                // location up and does nothing when it is not found.
                session.upsert(row);
                if (isDefault) {
                    makeOnlyDefault(session, id);
                }
            },
        .restore =
            [id = location.id, before](sql::Session& session) {
                // A new location is not in the snapshot, so putting the rows back would not remove
                // it. If A was default and C was added as default, this deletes C, and the next
                // step gives A its flag back.
                session.deleteWhere(LocalCustomerLocations::id.equals(id));
                restoreLocations(session, before);
            },
        .createsTemporaryId = created ? location.id : QString() };
    auto writing = writeLocalFirst(database_, api_, queue_, owner_, std::move(write));
    const LocalFirstOutcome outcome = co_await std::move(writing);
    auto keeping = keepServiceCopy<CustomerLocation>(database_, location, outcome, created,
        &CustomerLocation::fromJson, [](sql::Session& session, const CustomerLocation& stored) {
            session.upsert(customerLocationToLocal(stored));
            // The flag is settled again from the service's copy, under the id it carries, because
            // neither has to match what was written locally.
            if (stored.isDefault) {
                makeOnlyDefault(session, stored.id);
            }
        });
    co_return co_await std::move(keeping);
}

QCoro::Task<> CustomersRepository::setDefaultLocation(QString locationId)
{
    const auto self = shared_from_this();
    auto resolving = currentId(locationId);
    locationId = co_await std::move(resolving);
    // Finds the location's customer and then that customer's rows in a single run. When the
    // location is not stored the snapshot is empty, and the apply and restore steps then leave the
    // stored rows unchanged.
    auto reading = database_->connection().run([locationId](sql::Session& session) {
        const std::optional<LocalCustomerLocation> location = session.getSingle(
            sql::Query<LocalCustomerLocation>().where(LocalCustomerLocations::id.equals(locationId)));
        return location ? locationRowsOf(session, location->customerId)
                        : std::vector<LocalCustomerLocation>();
    });
    const std::vector<LocalCustomerLocation> before = co_await std::move(reading);
    // The restore step deletes nothing, unlike that of saveLocation: applying only updates flags
    // on existing rows, so writing the snapshot back undoes it in full.
    LocalFirstWrite write { .method = QStringLiteral("POST"),
        .path = u"/customer-locations/" + apiPathSegment(locationId) + u"/default",
        .body = Json::object(),
        .apply = [locationId](sql::Session& session) { makeOnlyDefault(session, locationId); },
        .restore = [before](sql::Session& session) { restoreLocations(session, before); } };
    auto writing = writeLocalFirst(database_, api_, queue_, owner_, std::move(write));
    co_await std::move(writing);
}

QCoro::Task<> CustomersRepository::deleteLocation(QString locationId)
{
    const auto self = shared_from_this();
    auto resolving = currentId(locationId);
    locationId = co_await std::move(resolving);
    auto reading = database_->connection().run([locationId](sql::Session& session) {
        return session.getSingle(
            sql::Query<LocalCustomerLocation>().where(LocalCustomerLocations::id.equals(locationId)));
    });
    // One row is a sufficient snapshot here, because deleting a location leaves the flags of the
    // others alone. If the location was not stored, the local steps do nothing, but the request is
    // still handed on.
    const std::optional<LocalCustomerLocation> previous = co_await std::move(reading);
    LocalFirstWrite write { .method = QStringLiteral("DELETE"),
        .path = u"/customer-locations/" + apiPathSegment(locationId),
        .body = Json::object(),
        .apply
        = [locationId](
              sql::Session& session) { session.deleteWhere(LocalCustomerLocations::id.equals(locationId)); },
        .restore =
            [previous](sql::Session& session) {
                if (previous) {
                    session.upsert(sql::toCompanion(*previous));
                }
            } };
    auto writing = writeLocalFirst(database_, api_, queue_, owner_, std::move(write));
    co_await std::move(writing);
}

const Provider<std::shared_ptr<CustomersRepository>> customersRepositoryProvider {
    "customersRepositoryProvider",
    [](Ref& ref) {
        // Each dependency is watched, so a change of the database, the client, the queue or its
        // owner leads to a new repository and not to one that mixes old and new parts.
        return std::make_shared<CustomersRepository>(ref.watch(localDatabaseProvider),
            ref.watch(apiClientProvider), ref.watch(offlineQueueRepositoryProvider), watchQueueOwner(ref));
    }
};

// Entries are keyed by the text as typed, while trimming happens in the repository: "ana" and "ana
// " are two entries that give the same customers.
const StreamFamily<QString, QList<Customer>> customersSearchProvider { "customersSearchProvider",
    [](Ref& ref, const QString& search) {
        return ref.watch(customersRepositoryProvider)->watchCustomers(search);
    } };

const StreamFamily<QString, QStringList> customerIdsSearchProvider { "customerIdsSearchProvider",
    [](Ref& ref, const QString& search) {
        return ref.watch(customersRepositoryProvider)->watchCustomerIds(search);
    } };

void releaseCustomersSearch(ProviderContainer& container, const QString& previous, const QString& next)
{
    // An unchanged text keeps its running queries. The comparison uses the untrimmed texts, which
    // matches the way the entries are keyed. Both families are released, since a search may have
    // used either of them.
    if (previous != next) {
        container.invalidate(customersSearchProvider(previous));
        container.invalidate(customerIdsSearchProvider(previous));
    }
}

// Watches the repository, so that the stream is opened again on the new database when the
// repository is rebuilt.
const StreamFamily<QString, std::optional<Customer>> customerDetailProvider { "customerDetailProvider",
    [](Ref& ref, const QString& customerId) {
        return ref.watch(customersRepositoryProvider)->watchCustomer(customerId);
    } };

const StreamFamily<QString, QList<CustomerLocation>> customerLocationsProvider { "customerLocationsProvider",
    [](Ref& ref, const QString& customerId) {
        return ref.watch(customersRepositoryProvider)->watchLocations(customerId);
    } };

} // namespace dovrenta
