#pragma once

#include "core/state/providers.h"
#include "features/dashboard/data/dashboard_summary.h"
#include "features/reports/data/daily_report.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace dovrenta {

class ApiClient;
class LocalDatabase;

// The daily report from the service, and the report and the dashboard
// figures computed from the local orders, expenses and staff. Every local
// computation runs on the database's worker thread.
class ReportsRepository : public std::enable_shared_from_this<ReportsRepository> {
public:
    ReportsRepository(std::shared_ptr<LocalDatabase> database, std::shared_ptr<ApiClient> api);

    // GET "/reports/daily" for the filter (not silent). An answer without data
    // gives the report computed locally once. Failures reach the caller.
    QCoro::Task<DailyReport> fetchDailyReport(DailyReportFilter filter);

    // The report computed from the local tables, again after every change of
    // local_orders, local_expenses or local_users.
    Stream<DailyReport> watchDailyReport(const DailyReportFilter& filter) const;

    // Today's figures of the restaurant and of one agent (all zeros without
    // an agent), recomputed on the same changes.
    Stream<DashboardSummary> watchAdminDashboard() const;
    Stream<DashboardSummary> watchAgentDashboard(const std::optional<QString>& agentId) const;

private:
    std::shared_ptr<LocalDatabase> database_;
    std::shared_ptr<ApiClient> api_;
};

// Rebuilt with the tenant's database and API client.
extern const Provider<std::shared_ptr<ReportsRepository>> reportsRepositoryProvider;
// The live local report of each filter; equal filters share one.
extern const StreamFamily<DailyReportFilter, DailyReport> dailyReportProvider;
// The restaurant's figures of today, computed locally.
extern const StreamProvider<DashboardSummary> adminDashboardSummaryProvider;
// The signed-in user's figures of today (all zeros with nobody signed in).
extern const StreamProvider<DashboardSummary> agentDashboardSummaryProvider;

} // namespace dovrenta
