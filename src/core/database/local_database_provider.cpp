#include "core/database/local_database_provider.h"

#include "features/tenant/application/tenant_controller.h"

namespace dovrenta {

const Provider<std::shared_ptr<LocalDatabase>> localDatabaseProvider { "localDatabaseProvider",
    [](Ref& ref) {
        const auto tenantId = ref.watch(tenantControllerProvider.select(
            [](const TenantState& tenant) { return tenant ? std::optional(tenant->id()) : std::nullopt; }));
        auto database = tenantId ? LocalDatabase::forTenant(*tenantId) : std::make_shared<LocalDatabase>();
        // Starts closing; nothing waits for it. Statements sent before still run.
        ref.onDispose([database] { database->close(); });
        return database;
    } };

const FutureProvider<NoResult> demoSeedProvider { "demoSeedProvider",
    [](Ref&) -> QCoro::Task<NoResult> { co_return NoResult {}; } };

} // namespace dovrenta
