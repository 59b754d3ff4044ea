#include "features/customers/data/customers_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_client_provider.h"
#include "core/database/full_pull.h"
#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"
#include "core/offline/offline_queue_providers.h"
#include "core/utils/format_error.h"

#include <QHash>

namespace dovrenta {

namespace {

// A customer's row and, when it carries any, its full set of locations.
struct StoredCustomer {
    QString id;
    LocalCustomersCompanion row;
    std::optional<std::vector<LocalCustomerLocationsCompanion>> locations;
};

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

} // namespace

CustomersRepository::CustomersRepository(std::shared_ptr<LocalDatabase> database,
    std::shared_ptr<ApiClient> api, std::shared_ptr<OfflineQueueRepository> queue)
    : database_(std::move(database))
    , api_(std::move(api))
    , queue_(std::move(queue))
{ }

QList<Customer> CustomersRepository::customersFromData(const Json& data)
{
    if (data.is_null()) {
        return {};
    }
    if (!data.is_array()) {
        throw FormatError(QStringLiteral("Customers must be a list."));
    }
    QList<Customer> customers;
    for (const Json& element : data) {
        customers.append(Customer::fromJson(element));
    }
    return customers;
}

QCoro::Task<QList<Customer>> CustomersRepository::listCustomers()
{
    const auto self = shared_from_this();
    try {
        auto fetching = fetchAndStoreCustomers();
        co_return co_await std::move(fetching);
    } catch (const AppApiException& error) {
        if (error.code() != app_error_code::noUsableAnswer) {
            throw;
        }
    }
    auto reading = localCustomers();
    co_return co_await std::move(reading);
}

QCoro::Task<> CustomersRepository::syncCustomers()
{
    const auto self = shared_from_this();
    auto fetching = fetchAndStoreCustomers();
    co_await std::move(fetching);
}

QCoro::Task<QList<Customer>> CustomersRepository::fetchAndStoreCustomers()
{
    const auto self = shared_from_this();
    const quint64 epoch = database_->sessionEpoch();
    auto fetching
        = api_->getAllPages<Customer>(QStringLiteral("/customers"), &CustomersRepository::customersFromData);
    const QList<Customer> fetched = co_await std::move(fetching);
    std::vector<StoredCustomer> stored;
    QSet<QString> listed;
    for (const Customer& customer : fetched) {
        stored.push_back(storedCustomer(customer));
        listed.insert(customer.id);
    }
    auto storing = database_->writeUnlessCleared(epoch, [stored, listed](sql::Session& session) {
        const QStringList gone = full_pull::deleteUnlisted<LocalCustomers>(session, listed);
        if (!gone.isEmpty()) {
            session.deleteWhere(LocalCustomerLocations::customerId.isIn(gone));
        }
        for (const StoredCustomer& customer : stored) {
            session.upsert(customer.row);
            if (customer.locations) {
                session.deleteWhere(LocalCustomerLocations::customerId.equals(customer.id));
                for (const LocalCustomerLocationsCompanion& location : *customer.locations) {
                    session.upsert(location);
                }
            }
        }
    });
    co_await std::move(storing);
    co_return fetched;
}

QCoro::Task<> CustomersRepository::syncCustomerLocations()
{
    const auto self = shared_from_this();
    const quint64 epoch = database_->sessionEpoch();
    auto fetching = api_->pull<QList<CustomerLocation>>(
        QStringLiteral("/customer-locations"), &CustomerLocation::listFromJson);
    const ApiEnvelope<QList<CustomerLocation>> answer = co_await std::move(fetching);
    std::vector<LocalCustomerLocationsCompanion> rows;
    QSet<QString> listed;
    for (const CustomerLocation& location : normalizeDefaultLocations(*answer.data)) {
        rows.push_back(customerLocationToLocal(location));
        listed.insert(location.id);
    }
    auto storing = database_->writeUnlessCleared(epoch, [rows, listed](sql::Session& session) {
        full_pull::deleteUnlisted<LocalCustomerLocations>(session, listed);
        for (const LocalCustomerLocationsCompanion& row : rows) {
            session.upsert(row);
        }
    });
    co_await std::move(storing);
}

QCoro::Task<QList<Customer>> CustomersRepository::localCustomers() const
{
    auto reading = database_->connection().run([](sql::Session& session) {
        QHash<QString, QList<CustomerLocation>> locations;
        for (const LocalCustomerLocation& row : session.get(sql::Query<LocalCustomerLocation>().orderBy(
                 LocalCustomerLocations::isDefault, sql::SortOrder::Descending))) {
            locations[row.customerId].append(customerLocationFromLocal(row));
        }
        QList<Customer> customers;
        for (const LocalCustomer& row :
            session.get(sql::Query<LocalCustomer>().orderBy(LocalCustomers::name))) {
            customers.append(customerFromLocal(row, locations.value(row.id)));
        }
        return customers;
    });
    co_return co_await std::move(reading);
}

const Provider<std::shared_ptr<CustomersRepository>> customersRepositoryProvider {
    "customersRepositoryProvider",
    [](Ref& ref) {
        return std::make_shared<CustomersRepository>(ref.watch(localDatabaseProvider),
            ref.watch(apiClientProvider), ref.watch(offlineQueueRepositoryProvider));
    }
};

} // namespace dovrenta
