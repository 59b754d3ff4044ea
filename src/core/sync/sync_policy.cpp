#include "core/sync/sync_policy.h"

#include <QHash>
#include <QStringList>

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

std::optional<SyncResource> syncResourceOfWrite(const QString& path)
{
    const QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
    const QString collection = segments.value(0);
    if (collection == u"customers") {
        // "/customers/<id>/locations" adds a location of the customer.
        return segments.value(2) == u"locations" ? SyncResource::customerLocations : SyncResource::customers;
    }
    static const QHash<QString, SyncResource> resources {
        { QStringLiteral("orders"), SyncResource::orders },
        { QStringLiteral("customer-locations"), SyncResource::customerLocations },
        { QStringLiteral("expenses"), SyncResource::expenses },
        { QStringLiteral("agents"), SyncResource::agents },
        { QStringLiteral("admins"), SyncResource::admins },
        { QStringLiteral("receptionists"), SyncResource::receptionists },
    };
    const auto resource = resources.constFind(collection);
    return resource == resources.cend() ? std::nullopt : std::optional(*resource);
}

} // namespace dovrenta
