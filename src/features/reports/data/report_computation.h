#pragma once

#include "core/database/tables/local_expenses.h"
#include "core/database/tables/local_orders.h"
#include "core/database/tables/local_users.h"
#include "features/dashboard/data/dashboard_summary.h"
#include "features/reports/data/daily_report.h"

#include <QDate>

#include <optional>
#include <vector>

namespace dovrenta {

// The local rows a report or a dashboard is computed from.
struct ReportTables {
    std::vector<LocalOrder> orders;
    std::vector<LocalExpense> expenses;
    std::vector<LocalUser> users;
};

// The report of the filter's business days. An order counts on the day it was
// delivered, else assigned, else last updated; an expense on its date. Amounts
// are summed in whole paise, so the totals are exact to the paisa.
DailyReport computeDailyReport(const ReportTables& tables, const DailyReportFilter& filter);

// The restaurant's figures of the business day `today`.
DashboardSummary computeAdminDashboard(const ReportTables& tables, const QDate& today);
// One agent's figures of `today`; all zeros without an agent.
DashboardSummary computeAgentDashboard(
    const ReportTables& tables, const std::optional<QString>& agentId, const QDate& today);

} // namespace dovrenta
