#include "features/dashboard/presentation/dashboard_figures.h"

#include "core/utils/business_clock.h"

namespace dovrenta {

namespace {

bool holdsAnyFigure(const DashboardSummary& summary, bool countsActiveAgents)
{
    const bool anyCount = summary.orders > 0 || summary.ready > 0 || summary.assigned > 0
        || summary.outForDelivery > 0 || summary.delivered > 0 || summary.pending > 0;
    const bool anyAmount = summary.cashCollected > 0 || summary.expenses > 0 || summary.grossIncome > 0;
    return anyCount || anyAmount || (countsActiveAgents && summary.activeAgents > 0);
}

} // namespace

DashboardShown dashboardShown(const DashboardSources& sources)
{
    DashboardShown shown;
    // An earlier day's figures are not today's, and the service's lack the
    // local writes it has not taken yet (an offline delivery).
    const bool snapshotCurrent = sources.snapshot && BusinessClock::isToday(sources.snapshot->updatedAt);
    if (snapshotCurrent && !(sources.localWritesPending && sources.local)) {
        shown.hasFigures = true;
        shown.figures = sources.snapshot->figures;
    } else if (sources.local) {
        // Zeros are figures once the tables behind them have been pulled.
        shown.hasFigures
            = holdsAnyFigure(*sources.local, sources.countsActiveAgents) || sources.localDataReady;
        shown.figures = *sources.local;
    }
    if (!shown.hasFigures) {
        shown.error = sources.pull.errorMessage;
        shown.placeholders = sources.pull.isSyncing || !sources.pull.hasSyncedOnce;
    }
    return shown;
}

} // namespace dovrenta
