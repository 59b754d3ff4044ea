#pragma once

#include "core/database/tables/local_dashboard_snapshots.h"
#include "core/utils/json.h"

#include <QDateTime>
#include <QString>

namespace dovrenta {

// The ten figures of a dashboard: of the restaurant's day (admin) or of one
// delivery agent.
struct DashboardSummary {
    qint64 orders = 0;
    qint64 ready = 0;
    qint64 assigned = 0;
    qint64 outForDelivery = 0;
    qint64 delivered = 0;
    qint64 pending = 0;
    double cashCollected = 0;
    double expenses = 0;
    double grossIncome = 0;
    qint64 activeAgents = 0;

    // The answers of "/dashboard/admin" and "/dashboard/agent". Never throw:
    // data that is not an object reads as an empty one, and a count that is
    // not a number or a number text reads as 0; an absent amount reads as 0,
    // one that cannot be read (readRecordAmount) as not a number.
    static DashboardSummary adminFromJson(const Json& data);
    static DashboardSummary agentFromJson(const Json& data);

    // Whether every amount was read.
    bool amountsKnown() const;

    bool operator==(const DashboardSummary&) const = default;
};

// A stored copy of the service's figures and the moment it was written.
struct DashboardSnapshot {
    DashboardSummary figures;
    QDateTime updatedAt;

    bool operator==(const DashboardSnapshot&) const = default;
};

// The snapshot row of `role` ("admin" or "agent"), written now.
LocalDashboardSnapshotsCompanion dashboardSnapshotToLocal(
    const QString& role, const DashboardSummary& summary);
DashboardSummary dashboardSummaryFromLocal(const LocalDashboardSnapshot& row);

} // namespace dovrenta
