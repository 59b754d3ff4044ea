#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace dovrenta {

// The sync state of one pulled resource.
struct ResourceSyncState {
    bool isSyncing = false;
    // The message of the last pull that did not succeed.
    std::optional<QString> errorMessage;
    // When the last pull succeeded (kept across runs).
    std::optional<QDateTime> lastSyncedAt;
    bool hasSyncedOnce = false;

    bool operator==(const ResourceSyncState&) const = default;
};

} // namespace dovrenta
