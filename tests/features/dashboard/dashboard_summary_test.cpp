/*
 * Checks how dashboard figures are read from the service's JSON and how they come back out of the
 * local store. The first two tests hand JSON straight to the admin and agent readers: one varies
 * the shape of a single value, the other the set of keys and the ends of the count range. The last
 * test writes one snapshot per role to a LocalDatabase, then looks at them through the
 * repository's watch stream and by reading the rows back. The tests share no state, and the first
 * two are tables, so a new case is a new row.
 */
#include "core/database/local_database.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "features/dashboard/data/dashboard_summary.h"
#include "run_task.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dovrenta {
namespace {

// A figure as the service may send it, read as a count and as an amount: an
// amount that is present but cannot be read is unknown, never 0.
TEST(DashboardSummaryTest, FiguresOfAnyShapeReadAsCountsAndAmounts)
{
    // Counts drop the fraction towards zero, so 12.9 gives 12 and -3.7 gives -3. The same text can
    // be good for one reading and not for the other: "1500.5" in quotes is an amount but no whole
    // number, so its count is 0, while 1e17 still fits a count but is refused as an amount. A null
    // and an absent key mean nothing was reported, which is 0 and not unknown.
    const struct {
        const char* sent; // the JSON value; null: the key is absent
        qint64 count;
        std::optional<double> amount; // none: unknown
    } cases[] = {
        { R"(12)", 12, 12 },
        { R"("12")", 12, 12 },
        { R"(12.9)", 12, 12.9 },
        { R"(-3.7)", -3, -3.7 },
        { R"("1500.5")", 0, 1500.5 },
        { R"("x")", 0, std::nullopt },
        { R"("")", 0, std::nullopt },
        { R"(null)", 0, 0 },
        { R"(true)", 0, std::nullopt },
        { R"([4])", 0, std::nullopt },
        { R"({"value": 4})", 0, std::nullopt },
        { R"(1e17)", 100000000000000000, std::nullopt },
        { nullptr, 0, 0 },
    };
    // Unknown is held as NaN, which compares unequal even to itself, so it needs isnan instead of
    // EXPECT_EQ.
    const auto expectAmount = [](double read, const std::optional<double>& expected) {
        if (expected) {
            EXPECT_EQ(read, *expected);
        } else {
            EXPECT_TRUE(std::isnan(read)) << read;
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent ? c.sent : "absent");
        Json admin = Json::object();
        Json agent = Json::object();
        // Without a value both objects stay empty, which makes the key absent and not null. The
        // two roles name the same figure differently, so each gets its own keys.
        if (c.sent) {
            const Json value = Json::parse(c.sent);
            admin = { { "total_orders_today", value }, { "total_cash_collected_today", value } };
            agent = { { "assigned_orders", value }, { "cash_collected_today", value } };
        }
        const DashboardSummary fromAdmin = DashboardSummary::adminFromJson(admin);
        EXPECT_EQ(fromAdmin.orders, c.count);
        expectAmount(fromAdmin.cashCollected, c.amount);
        // The other amounts are absent and read as 0, so the cash figure alone decides whether the
        // amounts are known.
        EXPECT_EQ(fromAdmin.amountsKnown(), c.amount.has_value());
        const DashboardSummary fromAgent = DashboardSummary::agentFromJson(agent);
        EXPECT_EQ(fromAgent.assigned, c.count);
        expectAmount(fromAgent.cashCollected, c.amount);
    }
}

TEST(DashboardSummaryTest, EveryKeyFillsItsFigure)
{
    // The expected figures stand in the order in which the admin answer lists its keys. In the
    // agent row, pending is 3 + 2 = 5 and the income repeats the cash of 900, while the ready and
    // active-agent keys are sent as 9 and 4 but must stay 0. Data that is no object yields an
    // empty summary and no exception.
    const struct {
        const char* name;
        DashboardSummary (*read)(const Json&);
        const char* answer;
        DashboardSummary summary;
    } cases[] = {
        { "admin", &DashboardSummary::adminFromJson,
            R"({"total_orders_today": 12, "ready_for_delivery_orders": 2, "assigned_orders": 3,
                "out_for_delivery_orders": 1, "delivered_orders": 4, "pending_deliveries": 6,
                "total_cash_collected_today": 1500.5, "total_expenses_today": 80,
                "gross_income_today": 2000, "active_agents": 3})",
            { 12, 2, 3, 1, 4, 6, 1500.5, 80, 2000, 3 } },
        // Orders and pending come from the assigned and out-for-delivery counts; income is the cash.
        { "agent", &DashboardSummary::agentFromJson,
            R"({"assigned_orders": 3, "out_for_delivery_orders": 2, "delivered_orders_today": 7,
                "cash_collected_today": 900, "expenses_added_today": 50, "ready_for_delivery_orders": 9,
                "active_agents": 4})",
            { 3, 0, 3, 2, 7, 5, 900, 50, 900, 0 } },
        { "admin data that is no object", &DashboardSummary::adminFromJson, R"("12")", {} },
        { "agent data that is no object", &DashboardSummary::agentFromJson, R"([3, 2])", {} },
        // The pending sum stops at the ends of the range.
        { "agent counts at the top of the range", &DashboardSummary::agentFromJson,
            R"({"assigned_orders": 9223372036854775807, "out_for_delivery_orders": 2})",
            { INT64_MAX, 0, INT64_MAX, 2, 0, INT64_MAX, 0, 0, 0, 0 } },
        { "agent counts at the bottom of the range", &DashboardSummary::agentFromJson,
            R"({"assigned_orders": "-9223372036854775808", "out_for_delivery_orders": -1})",
            { INT64_MIN, 0, INT64_MIN, -1, 0, INT64_MIN, 0, 0, 0, 0 } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.read(Json::parse(c.answer)), c.summary) << c.name;
    }
}

// The stored snapshot of each role, row for figure, as the dashboards watch it.
TEST(DashboardSummaryTest, EachRoleWatchesItsOwnStoredSnapshot)
{
    const auto database = std::make_shared<LocalDatabase>();
    const DashboardRepository repository(database, nullptr);
    std::vector<std::optional<DashboardSummary>> seen;
    // Declared after `seen`, so it is destroyed first and its callback cannot reach a vector that
    // is already gone.
    const StreamSubscription watching
        = repository.watchSnapshot(QStringLiteral("agent"))
              .listen([&](const std::optional<DashboardSnapshot>& snapshot) {
                  seen.push_back(snapshot ? std::optional(snapshot->figures) : std::nullopt);
              });
    // Has to be an ASSERT: the checks below call seen.back(), which is undefined on an empty
    // vector.
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen.back(), std::nullopt) << "no agent snapshot before the first sync";

    // The two differ in nearly every figure, so a snapshot delivered to the wrong role shows up.
    const DashboardSummary admin { 3, 1, 2, 1, 7, 5, 900.5, 50, 900, 4 };
    const DashboardSummary agent { 2, 0, 2, 1, 1, 3, 420.25, 80, 420.25, 0 };
    test::runTask(database->localDashboardSnapshots().upsert(dashboardSnapshotToLocal(u"admin"_qs, admin)));
    test::runTask(database->localDashboardSnapshots().upsert(dashboardSnapshotToLocal(u"agent"_qs, agent)));
    // Looks at the latest value alone, so extra deliveries on the way, such as one caused by the
    // admin row, do no harm.
    ASSERT_TRUE(test::waitUntil([&] { return seen.back() == agent; }));
    const auto rows = test::runTask(database->localDashboardSnapshots().select().get());
    // Two rows prove that the second upsert did not replace the first: the role keeps them apart.
    ASSERT_EQ(rows.size(), 2u);
    for (const LocalDashboardSnapshot& row : rows) {
        EXPECT_EQ(dashboardSummaryFromLocal(row), row.role == u"admin" ? admin : agent);
    }

    // With its row gone, the watch has to report no snapshot again, not keep the last figures.
    test::runTask(database->localDashboardSnapshots().deleteAll());
    ASSERT_TRUE(test::waitUntil([&] { return seen.back() == std::nullopt; }));
}

} // namespace
} // namespace dovrenta
