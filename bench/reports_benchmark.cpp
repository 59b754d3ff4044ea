// The daily report computed from the local tables: 50,000 orders and 5,000
// expenses of a quarter, 20 delivery agents. Measured through the live local
// report (the tables read and the report computed on the database worker,
// until the value reaches the UI thread) and, for the share of the
// computation alone, over rows already in memory.
#include "core/database/local_database.h"
#include "features/reports/data/report_computation.h"
#include "features/reports/data/reports_repository.h"
#include "order_rows.h"
#include "run_task.h"

#include <benchmark/benchmark.h>

#include <QUuid>

namespace dovrenta {
namespace {

using test::runTask;

constexpr int agentCount = 20;
const QStringList statusNames { QStringLiteral("delivered"), QStringLiteral("delivered"),
    QStringLiteral("outForDelivery"), QStringLiteral("cancelled"), QStringLiteral("newOrder") };

// A moment of the first quarter of 2026, spread over its days and hours.
QDateTime momentOf(int number)
{
    return QDateTime::fromSecsSinceEpoch(1767225600 + qint64(number) * 7919 % (90 * 86400), Qt::UTC);
}

QString agentOf(int number)
{
    return QStringLiteral("agent-%1").arg(number % agentCount);
}

// The run's one database file, holding only these rows: whatever an earlier
// fill wrote (another benchmark, a repetition) is deleted first.
std::shared_ptr<LocalDatabase> filledDatabase(int orders, int expenses)
{
    auto database = std::make_shared<LocalDatabase>();
    sql::Batch batch;
    batch.deleteAll<LocalOrders>();
    batch.deleteAll<LocalExpenses>();
    batch.deleteAll<LocalUsers>();
    for (int number = 0; number < orders; ++number) {
        LocalOrdersCompanion row
            = bench::orderRow(QUuid::createUuid().toString(QUuid::WithoutBraces), number);
        row.status = statusNames[number % statusNames.size()];
        row.paymentType = number % 3 == 0 ? QStringLiteral("online") : QStringLiteral("cash");
        row.orderAmount = 99.5 + number % 700 * 0.25;
        row.cashCollected = 99.5 + number % 700 * 0.25;
        row.assignedAgentId = agentOf(number);
        row.deliveredAt = number % 5 < 2 ? std::optional(momentOf(number)) : std::nullopt;
        row.assignedAt = momentOf(number + 1);
        batch.upsert(row);
    }
    const QStringList types { QStringLiteral("petrol"), QStringLiteral("parking"), QStringLiteral("toll"),
        QStringLiteral("other") };
    for (int number = 0; number < expenses; ++number) {
        batch.upsert(LocalExpensesCompanion::insert(QStringLiteral("expense-%1").arg(number), agentOf(number),
            types[number % types.size()], 10.75 + number % 90, momentOf(number * 3)));
    }
    for (int number = 0; number < agentCount; ++number) {
        batch.upsert(LocalUsersCompanion::insert(agentOf(number), QStringLiteral("Agent %1").arg(number),
            QStringLiteral("98470%1").arg(number, 5, 10, QLatin1Char('0')),
            QStringLiteral("delivery_agent")));
    }
    runTask(database->connection().batch(std::move(batch)));
    return database;
}

// The quarter's report, as the reports screen asks for it.
const DailyReportFilter quarter { QDate(2026, 1, 1), QDate(2026, 3, 31), std::nullopt };

// One day of the quarter: the rows of the other days are left in the file.
const DailyReportFilter oneDay { QDate(2026, 2, 10), QDate(2026, 2, 10), std::nullopt };

void measureLiveReport(benchmark::State& state, const DailyReportFilter& filter)
{
    const auto database = filledDatabase(int(state.range(0)), int(state.range(1)));
    ReportsRepository repository(database, nullptr);
    for (auto _ : state) {
        std::optional<DailyReport> report;
        const StreamSubscription subscription = repository.watchDailyReport(filter).listen(
            [&report](const DailyReport& value) { report = value; }, {});
        if (!test::waitUntil([&] { return report.has_value(); }, std::chrono::seconds(30))) {
            state.SkipWithError("No report arrived.");
            break;
        }
        benchmark::DoNotOptimize(report->summary.grossIncome);
    }
}

void LiveLocalReport(benchmark::State& state)
{
    measureLiveReport(state, quarter);
}
BENCHMARK(LiveLocalReport)->Args({ 50'000, 5'000 })->Unit(benchmark::kMillisecond)->UseRealTime();

void LiveLocalReportOfOneDay(benchmark::State& state)
{
    measureLiveReport(state, oneDay);
}
BENCHMARK(LiveLocalReportOfOneDay)->Args({ 50'000, 5'000 })->Unit(benchmark::kMillisecond)->UseRealTime();

ReportTables readAll(sql::Session& session)
{
    return readReportTables(session);
}

// The share of reading the columns on the worker (every row of the quarter).
void ReadingTheColumns(benchmark::State& state)
{
    const auto database = filledDatabase(int(state.range(0)), int(state.range(1)));
    std::size_t read = 0;
    for (auto _ : state) {
        read = runTask(database->connection().run(&readAll)).orders.size();
        benchmark::DoNotOptimize(read);
    }
    if (read != std::size_t(state.range(0))) {
        state.SkipWithError("The file holds other orders than the benchmark's.");
    }
}
BENCHMARK(ReadingTheColumns)->Args({ 50'000, 5'000 })->Unit(benchmark::kMillisecond)->UseRealTime();

void ComputationOverRowsInMemory(benchmark::State& state)
{
    const auto database = filledDatabase(int(state.range(0)), int(state.range(1)));
    const ReportTables tables = runTask(database->connection().run(&readAll));
    for (auto _ : state) {
        benchmark::DoNotOptimize(computeDailyReport(tables, quarter));
    }
}
BENCHMARK(ComputationOverRowsInMemory)->Args({ 50'000, 5'000 })->Unit(benchmark::kMillisecond);

} // namespace
} // namespace dovrenta
