#pragma once

#include "core/state/providers.h"
#include "core/utils/json.h"

#include <QCoroTask>

#include <memory>

namespace dovrenta {

class ApiClient;

// The kitchen's tickets and staff as the service's JSON; they live only on the service.
class KitchenRepository {
public:
    explicit KitchenRepository(std::shared_ptr<ApiClient> api);

    QCoro::Task<Json> listKots(); // GET "/kitchen/kots" with "include_history" = "true"
    QCoro::Task<Json> listChefs(); // GET "/kitchen/chefs"

private:
    std::shared_ptr<ApiClient> api_;
};

extern const Provider<std::shared_ptr<KitchenRepository>> kitchenRepositoryProvider;

// The kitchen board's data; the realtime coordinator invalidates both together.
extern const FutureProvider<Json> kotTicketsProvider;
extern const FutureProvider<Json> kitchenChefsProvider;

} // namespace dovrenta
