#pragma once

#include "core/database/local_database.h"
#include "core/database/sql/session.h"
#include "core/offline/offline_queue_repository.h"
#include "core/offline/offline_queue_store.h"
#include "core/offline/offline_retry_policy.h"
#include "run_task.h"

namespace dovrenta::test {

// Stores `write` (which names its owner) in the queue as its owner queued
// it, refused for good with its lastError when it is refused.
inline void storeQueuedWrite(LocalDatabase& database, const QueuedWrite& write)
{
    QueuedApiAction row;
    row.id = write.id;
    row.method = write.method;
    row.path = write.path;
    row.bodyJson = QStringLiteral("{}");
    row.createdAt = write.createdAt;
    runTask(database.connection().transaction([row, write](sql::Session& session) {
        offline_queue_store::insert(session, row, {}, *write.owner);
        if (write.refused) {
            offline_queue_store::markTried(
                session, row.id, offline_retry::exhaustedCount, write.lastError, row.createdAt, true);
        }
    }));
}

} // namespace dovrenta::test
