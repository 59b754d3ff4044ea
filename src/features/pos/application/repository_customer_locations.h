#pragma once

#include "features/pos/application/pos_flow_context.h"

namespace dovrenta {

// The customers' saved locations through the customers repository of the
// container's tenant.
class RepositoryCustomerLocations final : public PosCustomerLocations {
public:
    explicit RepositoryCustomerLocations(ProviderContainer& container);

    QCoro::Task<> refreshLocations(QString customerId) override;
    // None when the service refused it (the HTTP client has said why).
    QCoro::Task<std::optional<CustomerLocation>> saveLocation(CustomerLocation location) override;

private:
    ProviderContainer& container_;
};

} // namespace dovrenta
