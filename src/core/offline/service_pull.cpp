#include "core/offline/service_pull.h"

#include "core/offline/offline_queue_repository.h"
#include "core/offline/offline_queue_store.h"

namespace dovrenta {

bool PullGuard::dropsUnlisted(const QString& id, const QSet<QString>& listed) const
{
    if (keeps(id) || listed.contains(id)) {
        return false;
    }
    return full_pull::isServerId(id) || refusedCreates_.contains(id);
}

QCoro::Task<ServicePull> ServicePull::begin(std::shared_ptr<LocalDatabase> database,
    std::shared_ptr<OfflineQueueRepository> queue, std::optional<QueueOwner> owner)
{
    if (owner) {
        auto replaying = queue->replay(*owner);
        co_await std::move(replaying);
    }
    const quint64 epoch = database->sessionEpoch();
    const LocalWriteJournal::Mark began = database->writeJournal()->mark();
    co_return ServicePull(std::move(database), epoch, began);
}

PullGuard ServicePull::guardOver(sql::Session& session, const QSet<QString>& written)
{
    offline_queue_store::settleReplayedRecords(session);
    offline_queue_store::QueuedRecords queued = offline_queue_store::queuedRecords(session);
    return PullGuard(queued.awaited + written, std::move(queued.refusedCreates), std::move(queued.refused));
}

} // namespace dovrenta
