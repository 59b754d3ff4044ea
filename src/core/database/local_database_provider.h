#pragma once

#include "core/database/local_database.h"
#include "core/state/providers.h"

#include <memory>

namespace dovrenta {

// The current tenant's local database, or the default one while no tenant is
// selected. It follows only the tenant's id: a new record of the same tenant
// keeps the open database, another id (or none) closes it and opens that
// tenant's own file.
extern const Provider<std::shared_ptr<LocalDatabase>> localDatabaseProvider;

// The value of an asynchronous provider that completes without a result.
struct NoResult {
    bool operator==(const NoResult&) const = default;
};

// Seeds the demo restaurant's local data. There is nothing to write: it
// completes at once.
extern const FutureProvider<NoResult> demoSeedProvider;

} // namespace dovrenta
