#pragma once

#include "core/sync/sync_resource.h"
#include "features/auth/data/app_role.h"

#include <QDateTime>
#include <QList>

#include <chrono>
#include <optional>

namespace dovrenta {

// The resources a role pulls, in the order a pass starts them; nothing for
// the role means nobody is signed in.
QList<SyncResource> syncPriorityForRole(std::optional<AppRole> role);

// Whether a resource should be pulled: never while it is syncing; always
// without a last success; else once it is `maxAge` old or older.
bool shouldSyncResource(bool isSyncing, const std::optional<QDateTime>& lastSyncedAt,
    std::chrono::milliseconds maxAge, const QDateTime& now);

// The resource whose records a write of `path` changes ("/orders/<id>/delivered":
// the orders); none for a path of no pulled resource (the catalogue's).
std::optional<SyncResource> syncResourceOfWrite(const QString& path);

} // namespace dovrenta
