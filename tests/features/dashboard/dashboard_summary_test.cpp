#include "core/database/local_database.h"
#include "features/dashboard/data/dashboard_summary.h"
#include "run_task.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

TEST(DashboardSummaryTest, AdminAndAgentAnswers)
{
    const DashboardSummary admin = DashboardSummary::adminFromJson(Json::parse(R"({"total_orders_today": "12",
        "ready_for_delivery_orders": 12.9, "assigned_orders": "x", "out_for_delivery_orders": 1,
        "delivered_orders": 4, "pending_deliveries": 6, "total_cash_collected_today": "1500.5",
        "total_expenses_today": 80, "gross_income_today": 2000, "active_agents": 3})"));
    EXPECT_EQ(admin, (DashboardSummary { 12, 12, 0, 1, 4, 6, 1500.5, 80, 2000, 3 }));

    const DashboardSummary agent = DashboardSummary::agentFromJson(Json::parse(R"({"assigned_orders": 3,
        "out_for_delivery_orders": 2, "delivered_orders_today": 7, "cash_collected_today": 900,
        "expenses_added_today": 50})"));
    EXPECT_EQ(agent, (DashboardSummary { 3, 0, 3, 2, 7, 5, 900, 50, 900, 0 }));
    EXPECT_EQ(DashboardSummary::adminFromJson(Json("not an object")), DashboardSummary {});
}

TEST(DashboardSummaryTest, SnapshotRowRoundTrip)
{
    const DashboardSummary summary { 3, 1, 2, 1, 7, 5, 900.5, 50, 900, 4 };
    LocalDatabase database;
    test::runTask(database.localDashboardSnapshots().upsert(
        dashboardSnapshotToLocal(QStringLiteral("admin"), summary)));
    const auto rows = test::runTask(database.localDashboardSnapshots().select().get());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().role, u"admin");
    EXPECT_EQ(dashboardSummaryFromLocal(rows.front()), summary);
}

} // namespace
} // namespace dovrenta
