#pragma once

#include "core/offline/offline_queue_notes.h"
#include "core/state/providers.h"
#include "core/state/stream.h"
#include "features/customers/data/customer.h"

#include <QCoroTask>
#include <QList>

#include <memory>

namespace dovrenta {

class ApiClient;
class LocalDatabase;
class OfflineQueueRepository;

// What the customer form hands to saveCustomer: a new customer without an id.
struct CustomerDraft {
    std::optional<QString> id;
    QString name;
    QString mobileNumber;
    QString notes;
    bool isActive = true;
};

// A delivery location to add to a customer (without an id) or to change.
struct CustomerLocationDraft {
    QString customerId;
    QString address;
    QString label;
    bool isDefault = false;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<QString> googleMapsLink;
    std::optional<QString> id;
};

// The customer directory: customers with their saved locations, kept in
// local_customers and local_customer_locations.
class CustomersRepository : public std::enable_shared_from_this<CustomersRepository> {
public:
    // Writes are queued for `owner` when the service cannot be reached.
    CustomersRepository(std::shared_ptr<LocalDatabase> database, std::shared_ptr<ApiClient> api,
        std::shared_ptr<OfflineQueueRepository> queue, std::optional<QueueOwner> owner = std::nullopt);

    // Every page of GET "/customers", stored (see syncCustomers) and returned;
    // without a usable answer (code 900) the local customers by name instead.
    QCoro::Task<QList<Customer>> listCustomers();

    // Fetches every page of GET "/customers" and reconciles the local
    // customers with it in one transaction: service customers the list no
    // longer holds go with their locations; each listed customer is stored,
    // and its locations replaced when it carries any. The member's queued
    // writes go out first, and the rows a PullGuard keeps stay as they are
    // (ServicePull, which also settles rows left under the temporary id of a
    // record whose create went through). Fails with the
    // AppApiException of the fetch, code 900 included, so that a pull that
    // could not reach the service is never taken for a fresh one.
    QCoro::Task<> syncCustomers();

    // GET "/customer-locations", one default per customer, reconciled with
    // the local locations in one batch, through ServicePull as above.
    // Fails with the AppApiException of the fetch, code 900 included.
    QCoro::Task<> syncCustomerLocations();

    // The local customers by name, each with its locations, the default first.
    QCoro::Task<QList<Customer>> localCustomers() const;
    // The same, now and after every change of the local customers or their
    // locations, narrowed to those whose name or mobile number holds the
    // trimmed text, ignoring the case of Latin letters. The filter runs in
    // SQL (the text bound as a parameter, its LIKE wildcards escaped), so a
    // search reads only the matching customers and their locations.
    Stream<QList<Customer>> watchCustomers(const QString& search) const;
    // The ids of the customers that watchCustomers lists for the search, in
    // its order, now and after every change of the local customers: a search
    // that reads only ids, for a list that takes the customers themselves
    // from the list of every customer.
    Stream<QStringList> watchCustomerIds(const QString& search) const;
    // The local customer with its locations (none while it is not stored),
    // now and after every change of the local customers or their locations.
    Stream<std::optional<Customer>> watchCustomer(const QString& customerId) const;
    // The customer's local locations, the default first, now and after every
    // change of the local locations.
    Stream<QList<CustomerLocation>> watchLocations(const QString& customerId) const;

    // GET "/customers/{id}/locations", replacing the customer's local
    // locations through ServicePull as above; without a usable answer (code
    // 900) the local ones.
    QCoro::Task<QList<CustomerLocation>> listLocations(QString customerId);

    // Stores the customer locally first (a new one under "customer_<time>"),
    // then POST "/customers" (PUT "/customers/{id}" for an id) and keeps the
    // service's copy. Without a usable answer the write is queued and the
    // local customer returned; a refusal restores the local table and passes on.
    QCoro::Task<Customer> saveCustomer(CustomerDraft draft);

    // The same for a location of a customer: a new one as "location_<time>"
    // locally, then POST "/customers/{customerId}/locations"; one with an id
    // PUT "/customer-locations/{id}". A default location takes the flag from
    // the customer's others. A refusal puts the customer's locations back as
    // they were.
    QCoro::Task<CustomerLocation> saveLocation(CustomerLocationDraft draft);

    // Makes the location its customer's only default locally, then POST
    // "/customer-locations/{id}/default"; a refusal puts the customer's
    // locations back as they were.
    QCoro::Task<> setDefaultLocation(QString locationId);

    // Deletes the location locally, then DELETE "/customer-locations/{id}";
    // a refusal puts it back. No other location becomes the default here.
    QCoro::Task<> deleteLocation(QString locationId);

    // The id that a customer or location goes by now: a record created on
    // this device takes the service's id once its queued create went through.
    // Every write below names its records by it, so that a screen opened
    // before that never writes a second copy under the old id.
    QCoro::Task<QString> currentId(QString id) const;

    // A list of customer objects (null reads as none); throws FormatError otherwise.
    static QList<Customer> customersFromData(const Json& data);

private:
    QCoro::Task<QList<Customer>> fetchAndStoreCustomers();

    std::shared_ptr<LocalDatabase> database_;
    std::shared_ptr<ApiClient> api_;
    std::shared_ptr<OfflineQueueRepository> queue_;
    std::optional<QueueOwner> owner_;
};

// Rebuilt with the tenant's database, API client and offline queue.
extern const Provider<std::shared_ptr<CustomersRepository>> customersRepositoryProvider;

// The local customers for a search text (see watchCustomers).
extern const StreamFamily<QString, QList<Customer>> customersSearchProvider;

// The ids of the local customers for a search text (see watchCustomerIds).
extern const StreamFamily<QString, QStringList> customerIdsSearchProvider;

// A screen that watched the customers for `previous` and now watches them for
// `next`: the query for `previous` stops (it runs again only for a screen that
// still listens to it), so that the searches typed before do not each read
// the customers again on every change.
void releaseCustomersSearch(ProviderContainer& container, const QString& previous, const QString& next);

// The local customer with its locations, by customer id (see watchCustomer).
extern const StreamFamily<QString, std::optional<Customer>> customerDetailProvider;

// The local saved locations of a customer, by customer id (see watchLocations).
extern const StreamFamily<QString, QList<CustomerLocation>> customerLocationsProvider;

} // namespace dovrenta
