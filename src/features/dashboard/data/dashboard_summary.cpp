/*
 * Reads the service's two kinds of dashboard answer into one set of figures and converts that set
 * to and from its stored row. An amount that cannot be read travels on as not a number until
 * amountsKnown reports it, which has to be asked before storing. The stored row also carries the
 * time of writing, which the figures themselves lack.
 */
#include "features/dashboard/data/dashboard_summary.h"

#include "core/utils/clock.h"
#include "core/utils/listed_records.h"

#include <cmath>
#include <limits>

namespace dovrenta {

namespace {

// Counts read from the service may be anything: their sum stops at the ends
// of the range instead of overflowing.
qint64 addCounts(qint64 first, qint64 second)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(first, second, &sum)) {
        // Overflow needs two operands of the same sign, so the sign of the second tells which end
        // was passed: the maximum plus 1 stays the maximum, the minimum plus -1 the minimum.
        return second < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    }
    return sum;
}

} // namespace

DashboardSummary DashboardSummary::adminFromJson(const Json& data)
{
    return DashboardSummary {
        .orders = json::readInt(data, "total_orders_today"),
        .ready = json::readInt(data, "ready_for_delivery_orders"),
        .assigned = json::readInt(data, "assigned_orders"),
        .outForDelivery = json::readInt(data, "out_for_delivery_orders"),
        .delivered = json::readInt(data, "delivered_orders"),
        .pending = json::readInt(data, "pending_deliveries"),
        .cashCollected = readRecordAmount(data, "total_cash_collected_today", 0),
        .expenses = readRecordAmount(data, "total_expenses_today", 0),
        .grossIncome = readRecordAmount(data, "gross_income_today", 0),
        .activeAgents = json::readInt(data, "active_agents"),
    };
}

DashboardSummary DashboardSummary::agentFromJson(const Json& data)
{
    const qint64 assigned = json::readInt(data, "assigned_orders");
    const qint64 outForDelivery = json::readInt(data, "out_for_delivery_orders");
    const double cashCollected = readRecordAmount(data, "cash_collected_today", 0);
    // Some figures are derived: with 3 assigned and 2 out for delivery, orders is 3 and pending is
    // 5. Gross income repeats the cash collected, without subtracting expenses, and the two
    // figures with no agent counterpart are 0.
    return DashboardSummary {
        .orders = assigned,
        .ready = 0,
        .assigned = assigned,
        .outForDelivery = outForDelivery,
        .delivered = json::readInt(data, "delivered_orders_today"),
        .pending = addCounts(assigned, outForDelivery),
        .cashCollected = cashCollected,
        .expenses = readRecordAmount(data, "expenses_added_today", 0),
        .grossIncome = cashCollected,
        .activeAgents = 0,
    };
}

bool DashboardSummary::amountsKnown() const
{
    // One unreadable or infinite amount is enough for false. Negative amounts pass, and the counts
    // are not looked at.
    return std::isfinite(cashCollected) && std::isfinite(expenses) && std::isfinite(grossIncome);
}

LocalDashboardSnapshotsCompanion dashboardSnapshotToLocal(
    const QString& role, const DashboardSummary& summary)
{
    // The arguments go by position, and the first six figures share one type, so two swapped
    // counts would still compile.
    return LocalDashboardSnapshotsCompanion::insert(role, summary.orders, summary.ready, summary.assigned,
        summary.outForDelivery, summary.delivered, summary.pending, summary.cashCollected, summary.expenses,
        summary.grossIncome, summary.activeAgents, Clock::current().now().toLocalTime());
}

DashboardSummary dashboardSummaryFromLocal(const LocalDashboardSnapshot& row)
{
    // updatedAt is left out here; watchSnapshot takes it from the row.
    return DashboardSummary {
        .orders = row.orders,
        .ready = row.ready,
        .assigned = row.assigned,
        .outForDelivery = row.outForDelivery,
        .delivered = row.delivered,
        .pending = row.pending,
        .cashCollected = row.cashCollected,
        .expenses = row.expenses,
        .grossIncome = row.grossIncome,
        .activeAgents = row.activeAgents,
    };
}

} // namespace dovrenta
