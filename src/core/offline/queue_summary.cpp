#include "core/offline/queue_summary.h"

#include "features/auth/application/unsynced_work.h"

#include <algorithm>

namespace dovrenta {

namespace {

// Adds the write to its member's group, opening the group at its first write.
void addByMember(QList<MemberWrites>& members, const QueuedWrite& write)
{
    const QString id = write.owner ? write.owner->id : QString();
    const auto group = std::find_if(
        members.begin(), members.end(), [&id](const MemberWrites& member) { return member.id == id; });
    if (group != members.end()) {
        group->writes.append(write);
    } else {
        members.append({ id, write.owner ? write.owner->name : QString(), { write } });
    }
}

} // namespace

QueueSummary summarizeQueue(const QList<QueuedWrite>& writes, const QString& ownerId)
{
    QueueSummary summary;
    for (const QueuedWrite& write : writes) {
        if (!ownerId.isEmpty() && write.owner && write.owner->id == ownerId) {
            (write.refused ? summary.refused : summary.waiting).append(write);
        } else {
            addByMember(write.refused ? summary.othersRefused : summary.others, write);
        }
    }
    return summary;
}

RestaurantChangeHold restaurantChangeHold(const QList<QueuedWrite>& writes, qint64 posDrafts)
{
    RestaurantChangeHold hold;
    hold.posDrafts = posDrafts;
    for (const QueuedWrite& write : writes) {
        if (write.refused) {
            hold.refused.append(write);
        } else if (!write.owner) {
            ++hold.unowned;
        } else {
            addByMember(hold.sendable, write);
        }
    }
    return hold;
}

QCoro::Task<RestaurantChangeHold> readRestaurantChangeHold(
    std::shared_ptr<OfflineQueueRepository> queue, std::shared_ptr<LocalDatabase> database)
{
    auto reading = queue->queuedWrites();
    const QList<QueuedWrite> writes = co_await std::move(reading);
    auto counting = countUnsyncedWork(std::move(database));
    const UnsyncedWork unsynced = co_await std::move(counting);
    co_return restaurantChangeHold(writes, unsynced.posDrafts);
}

} // namespace dovrenta
