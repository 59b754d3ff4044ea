#include "features/reports/data/reports_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_client_provider.h"
#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"
#include "core/utils/business_clock.h"
#include "core/utils/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/reports/data/report_computation.h"

namespace dovrenta {

namespace {

// Read and computed on the database's worker, never on the UI thread.
template <class Result>
Stream<Result> watchComputed(const LocalDatabase& database, std::function<Result(sql::Session&)> compute)
{
    return sql::watchedStream<Result>(database.connection().shared_from_this(),
        { LocalOrders::tableName, LocalExpenses::tableName, LocalUsers::tableName }, std::move(compute));
}

DailyReport localDailyReport(sql::Session& session, const DailyReportFilter& filter)
{
    return computeDailyReport(readReportTables(session, filter), filter);
}

QDate businessToday()
{
    return BusinessClock::businessDate(Clock::current().now());
}

} // namespace

ReportsRepository::ReportsRepository(std::shared_ptr<LocalDatabase> database, std::shared_ptr<ApiClient> api)
    : database_(std::move(database))
    , api_(std::move(api))
{ }

QCoro::Task<DailyReport> ReportsRepository::fetchDailyReport(DailyReportFilter filter)
{
    const auto self = shared_from_this();
    auto fetching
        = api_->get<DailyReport>(QStringLiteral("/reports/daily"), &DailyReport::fromJson, filter.toQuery());
    ApiEnvelope<DailyReport> answer = co_await std::move(fetching);
    if (answer.data) {
        co_return std::move(*answer.data);
    }
    auto computing = database_->connection().run(
        [filter](sql::Session& session) { return localDailyReport(session, filter); });
    co_return co_await std::move(computing);
}

Stream<DailyReport> ReportsRepository::watchDailyReport(const DailyReportFilter& filter) const
{
    return watchComputed<DailyReport>(
        *database_, [filter](sql::Session& session) { return localDailyReport(session, filter); });
}

Stream<DashboardSummary> ReportsRepository::watchAdminDashboard() const
{
    return watchComputed<DashboardSummary>(*database_, [](sql::Session& session) {
        return computeAdminDashboard(readReportTables(session), businessToday());
    });
}

Stream<DashboardSummary> ReportsRepository::watchAgentDashboard(const std::optional<QString>& agentId) const
{
    return watchComputed<DashboardSummary>(*database_, [agentId](sql::Session& session) {
        return computeAgentDashboard(readReportTables(session), agentId, businessToday());
    });
}

const Provider<std::shared_ptr<ReportsRepository>> reportsRepositoryProvider { "reportsRepositoryProvider",
    [](Ref& ref) {
        return std::make_shared<ReportsRepository>(
            ref.watch(localDatabaseProvider), ref.watch(apiClientProvider));
    } };

const StreamFamily<DailyReportFilter, DailyReport> dailyReportProvider { "dailyReportProvider",
    [](Ref& ref, const DailyReportFilter& filter) {
        return ref.watch(reportsRepositoryProvider)->watchDailyReport(filter);
    } };

const StreamProvider<DashboardSummary> adminDashboardSummaryProvider { "adminDashboardSummaryProvider",
    [](Ref& ref) { return ref.watch(reportsRepositoryProvider)->watchAdminDashboard(); } };

const StreamProvider<DashboardSummary> agentDashboardSummaryProvider { "agentDashboardSummaryProvider",
    [](Ref& ref) {
        const std::optional<AppUser>& user = ref.watch(authControllerProvider);
        const std::optional<QString> agentId = user ? std::optional(user->id) : std::nullopt;
        return ref.watch(reportsRepositoryProvider)->watchAgentDashboard(agentId);
    } };

} // namespace dovrenta
