// The local database under load: what creating it costs, and writing 10,000
// orders through the layer as one batch. The pull of orders, its floor and the
// watched list have programs of their own (bench_orders_pull, bench_watched_list).
#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"
#include "order_rows.h"
#include "run_task.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

namespace dovrenta {
namespace {

using test::runTask;

QString databaseFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("tervane_delivery.sqlite"));
}

// A fresh database file holding `rows`.
std::shared_ptr<LocalDatabase> databaseWith(const std::vector<LocalOrdersCompanion>& rows)
{
    QFile::remove(databaseFile());
    auto database = std::make_shared<LocalDatabase>();
    sql::Batch batch;
    for (const auto& row : rows) {
        batch.insert(row);
    }
    runTask(database->connection().batch(std::move(batch)));
    return database;
}

void CreateDatabaseProvider(benchmark::State& state)
{
    QFile::remove(databaseFile());
    for (auto _ : state) {
        ProviderContainer container;
        benchmark::DoNotOptimize(container.read(localDatabaseProvider));
    }
    if (QFile::exists(databaseFile())) {
        state.SkipWithError("creating the provider touched the file");
    }
}
BENCHMARK(CreateDatabaseProvider);

// The same rows inserted into an empty table through the layer: one batch.
void InsertOrdersInOneBatch(benchmark::State& state)
{
    const auto rows = bench::orderRows(int(state.range(0)));
    const auto database = databaseWith({});
    for (auto _ : state) {
        state.PauseTiming();
        runTask(database->localOrders().deleteAll());
        state.ResumeTiming();
        sql::Batch batch;
        for (const auto& row : rows) {
            batch.insert(row);
        }
        runTask(database->connection().batch(std::move(batch)));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    runTask(database->close());
}
BENCHMARK(InsertOrdersInOneBatch)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace dovrenta
