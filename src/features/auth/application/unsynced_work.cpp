#include "features/auth/application/unsynced_work.h"

#include "core/database/local_database.h"

namespace dovrenta {

QCoro::Task<UnsyncedWork> countUnsyncedWork(std::shared_ptr<LocalDatabase> database)
{
    auto queued = database->queuedApiActions().select().count();
    auto drafts = database->localPosDrafts().select().count();
    UnsyncedWork work;
    work.queuedActions = co_await std::move(queued);
    work.posDrafts = co_await std::move(drafts);
    co_return work;
}

QCoro::Task<> clearSessionData(std::shared_ptr<LocalDatabase> database)
{
    sql::Batch batch;
    batch.deleteAll<LocalDashboardSnapshots>();
    batch.deleteAll<LocalCatalogItems>();
    batch.deleteAll<LocalCatalogCategories>();
    batch.deleteAll<LocalCustomerLocations>();
    batch.deleteAll<LocalCustomers>();
    batch.deleteAll<LocalExpenses>();
    batch.deleteAll<LocalOrders>();
    batch.deleteAll<LocalUsers>();
    // Bound first: GCC 12 destroys the captures of a lambda made inside a co_await expression twice.
    auto clearing = database->connection().transaction([batch = std::move(batch)](sql::Session& session) {
        session.run(batch);
    });
    co_await std::move(clearing);
}

} // namespace dovrenta
