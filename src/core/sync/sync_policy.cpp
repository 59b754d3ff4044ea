#include "core/sync/sync_policy.h"

namespace dovrenta {

QList<SyncResource> syncPriorityForRole(std::optional<AppRole> role)
{
    const bool isAdmin = role == AppRole::superAdmin || role == AppRole::admin;
    const bool isAgent = role == AppRole::deliveryAgent;
    QList<SyncResource> resources { SyncResource::dashboard };
    if (role && !isAgent) {
        resources.append(SyncResource::agents);
    }
    if (isAdmin) {
        resources.append(SyncResource::receptionists);
    }
    resources.append({ SyncResource::orders, SyncResource::customers });
    if (isAgent || !role || isAdmin) {
        resources.append(SyncResource::expenses);
    }
    if (isAdmin) {
        resources.append(SyncResource::admins);
    }
    resources.append(SyncResource::customerLocations);
    return resources;
}

bool shouldSyncResource(bool isSyncing, const std::optional<QDateTime>& lastSyncedAt,
    std::chrono::milliseconds maxAge, const QDateTime& now)
{
    if (isSyncing) {
        return false;
    }
    if (!lastSyncedAt) {
        return true;
    }
    return lastSyncedAt->msecsTo(now) >= maxAge.count();
}

} // namespace dovrenta
