#pragma once

#include "core/offline/offline_queue_repository.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

namespace dovrenta {

// The queued writes of one member of staff.
struct MemberWrites {
    // Empty for writes queued before owners were noted.
    QString id;
    QString name;
    QList<QueuedWrite> writes;

    bool operator==(const MemberWrites&) const = default;
};

// The offline queue as the member signed in on this device sees it.
struct QueueSummary {
    // The member's own writes that still go out, and those the service refused for good.
    QList<QueuedWrite> waiting;
    QList<QueuedWrite> refused;
    // The writes of every other member that go out at that member's next
    // sign-in, and those the service refused for good, by member in the order
    // each first queued one.
    QList<MemberWrites> others;
    QList<MemberWrites> othersRefused;

    bool isEmpty() const
    {
        return waiting.isEmpty() && refused.isEmpty() && others.isEmpty() && othersRefused.isEmpty();
    }
    bool operator==(const QueueSummary&) const = default;
};

// Sorts the queue (in replay order) for the member `ownerId`; with no member
// signed in (empty id) every write is another member's.
QueueSummary summarizeQueue(const QList<QueuedWrite>& writes, const QString& ownerId);

// The ids of the writes. (Inline, as the screens' shell uses it without the queue's library.)
inline QSet<QString> idsOf(const QList<QueuedWrite>& writes)
{
    QSet<QString> ids;
    for (const QueuedWrite& write : writes) {
        ids.insert(write.id);
    }
    return ids;
}

// Every write of the members, member after member.
inline QList<QueuedWrite> writesOf(const QList<MemberWrites>& members)
{
    QList<QueuedWrite> writes;
    for (const MemberWrites& member : members) {
        writes.append(member.writes);
    }
    return writes;
}

// What keeps the restaurant from being changed while nobody is signed in.
struct RestaurantChangeHold {
    // Writes that the service refused for good.
    QList<QueuedWrite> refused;
    // The members whose writes go out at their next sign-in.
    QList<MemberWrites> sendable;
    // Writes queued before owners were noted, and saved POS drafts.
    qint64 unowned = 0;
    qint64 posDrafts = 0;

    // Only refused writes hold the change back: discarding them lets it go ahead.
    bool onlyRefused() const
    {
        return !refused.isEmpty() && sendable.isEmpty() && unowned == 0 && posDrafts == 0;
    }
    bool operator==(const RestaurantChangeHold&) const = default;
};

RestaurantChangeHold restaurantChangeHold(const QList<QueuedWrite>& writes, qint64 posDrafts);

// The hold of the queued writes and the saved POS drafts of `database`, as
// they are now: what a sign-out leaves on this device, and what keeps it from
// changing restaurant.
QCoro::Task<RestaurantChangeHold> readRestaurantChangeHold(
    std::shared_ptr<OfflineQueueRepository> queue, std::shared_ptr<LocalDatabase> database);

} // namespace dovrenta
