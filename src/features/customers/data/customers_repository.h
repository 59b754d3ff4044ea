#pragma once

#include "core/state/providers.h"
#include "features/customers/data/customer.h"

#include <QCoroTask>
#include <QList>

#include <memory>

namespace dovrenta {

class ApiClient;
class LocalDatabase;
class OfflineQueueRepository;

// The customer directory: customers with their saved locations, kept in
// local_customers and local_customer_locations.
class CustomersRepository : public std::enable_shared_from_this<CustomersRepository> {
public:
    CustomersRepository(std::shared_ptr<LocalDatabase> database, std::shared_ptr<ApiClient> api,
        std::shared_ptr<OfflineQueueRepository> queue);

    // Every page of GET "/customers", stored (see syncCustomers) and returned;
    // without a usable answer (code 900) the local customers by name instead.
    QCoro::Task<QList<Customer>> listCustomers();

    // Fetches every page of GET "/customers" and reconciles the local
    // customers with it in one transaction: service customers the list no
    // longer holds go with their locations; each listed customer is stored,
    // and its locations replaced when it carries any. Fails with the
    // AppApiException of the fetch, code 900 included, so that a pull that
    // could not reach the service is never taken for a fresh one.
    QCoro::Task<> syncCustomers();

    // GET "/customer-locations", one default per customer, reconciled with
    // the local locations in one batch (locations under a temporary id stay).
    // Fails with the AppApiException of the fetch, code 900 included.
    QCoro::Task<> syncCustomerLocations();

    // The local customers by name, each with its locations, the default first.
    QCoro::Task<QList<Customer>> localCustomers() const;

    // A list of customer objects (null reads as none); throws FormatError otherwise.
    static QList<Customer> customersFromData(const Json& data);

private:
    QCoro::Task<QList<Customer>> fetchAndStoreCustomers();

    std::shared_ptr<LocalDatabase> database_;
    std::shared_ptr<ApiClient> api_;
    std::shared_ptr<OfflineQueueRepository> queue_;
};

// Rebuilt with the tenant's database, API client and offline queue.
extern const Provider<std::shared_ptr<CustomersRepository>> customersRepositoryProvider;

} // namespace dovrenta
