/*
 * Gives the POS access to customer locations through the customers repository, which is read from
 * the container on each call. The container is held by reference and must outlive this object.
 */
#include "features/pos/application/repository_customer_locations.h"

#include "core/api/app_api_exception.h"
#include "core/state/providers.h"
#include "features/customers/data/customers_repository.h"

namespace dovrenta {

RepositoryCustomerLocations::RepositoryCustomerLocations(ProviderContainer& container)
    : container_(container)
{ }

QCoro::Task<> RepositoryCustomerLocations::refreshLocations(QString customerId)
{
    const std::shared_ptr<CustomersRepository> repository = container_.read(customersRepositoryProvider);
    auto listing = repository->listLocations(std::move(customerId));
    // The listed locations are discarded; awaiting only waits for the request and passes on its
    // failure.
    co_await std::move(listing);
}

QCoro::Task<std::optional<CustomerLocation>> RepositoryCustomerLocations::saveLocation(
    CustomerLocation location)
{
    const std::shared_ptr<CustomersRepository> repository = container_.read(customersRepositoryProvider);
    auto saving = repository->saveLocation({ .customerId = location.customerId,
        .address = location.address,
        .label = location.label,
        .isDefault = location.isDefault,
        .latitude = location.latitude,
        .longitude = location.longitude,
        .googleMapsLink = location.googleMapsLink });
    // A task's exception surfaces at co_await, so the try surrounds that. Only an AppApiException
    // becomes an empty result; other exceptions reach the caller.
    try {
        co_return co_await std::move(saving);
    } catch (const AppApiException&) {
        co_return std::nullopt;
    }
}

} // namespace dovrenta
