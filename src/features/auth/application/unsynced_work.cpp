/*
 * Counts queued writes and POS drafts with one query each.
 */
#include "features/auth/application/unsynced_work.h"

#include "core/database/local_database.h"

namespace dovrenta {

QCoro::Task<UnsyncedWork> countUnsyncedWork(std::shared_ptr<LocalDatabase> database)
{
    // The shared_ptr parameter lives in the coroutine frame, which keeps the database alive until
    // both counts have been awaited.
    auto queued = database->queuedApiActions().select().count();
    auto drafts = database->localPosDrafts().select().count();
    UnsyncedWork work;
    work.queuedActions = co_await std::move(queued);
    work.posDrafts = co_await std::move(drafts);
    co_return work;
}

} // namespace dovrenta
