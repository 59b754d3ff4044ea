#pragma once

#include "core/sync/app_sync_state.h"
#include "features/dashboard/data/dashboard_summary.h"

#include <optional>

namespace dovrenta {

// What a dashboard knows when it draws: the stored snapshot of its role, the
// figures computed from the local tables (none until computed), whether the
// local data behind them has been pulled once, and the dashboard's own pull.
struct DashboardSources {
    std::optional<DashboardSnapshot> snapshot;
    std::optional<DashboardSummary> local;
    bool localDataReady = false;
    // Writes made here that the service has not taken yet: its figures lack them.
    bool localWritesPending = false;
    // The restaurant's dashboard also takes active agents as a sign of data.
    bool countsActiveAgents = false;
    ResourceSyncState pull;
};

// What a dashboard shows: the figures (the snapshot's when it was written on
// the current business day and no local write waits for the service, else
// the local ones, else zeros), the pull's
// error only while there are no figures at all, and
// placeholders instead of the figures while there are none and the pull runs
// or has never succeeded.
struct DashboardShown {
    bool hasFigures = false;
    DashboardSummary figures;
    std::optional<QString> error;
    bool placeholders = false;

    bool operator==(const DashboardShown&) const = default;
};

DashboardShown dashboardShown(const DashboardSources& sources);

} // namespace dovrenta
