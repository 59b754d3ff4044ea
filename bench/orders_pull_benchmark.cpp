// A full pull of 10,000 orders, all of them stored already, through the real
// OrdersRepository::syncOrders against the sandbox service in-process (pages
// of 200 orders). In each round: the whole sync; the pull alone (every page
// fetched and read by the same API call and page reader), so that the
// reconcile is the difference; and the floor of the reconcile, raw SQLite
// inserting 10,000 order rows in one transaction with one prepared statement.
//   build/release/bin/bench_orders_pull [rounds]
#include "bench_support.h"
#include "core/api/api_client.h"
#include "core/database/sql/session.h"
#include "features/orders/data/orders_repository.h"
#include "offscreen_main.h"
#include "order_rows.h"
#include "run_task.h"
#include "service_orders.h"
#include "sync_fixture.h"

#include <SQLiteCpp/Database.h>

#include <QDir>

namespace dovrenta {
namespace {

constexpr int orderCount = 10000;
constexpr int pageSize = 200;

// An empty file with the application's local_orders table.
std::unique_ptr<SQLite::Database> floorFile(LocalDatabase& database, const QString& path)
{
    const QString schema = test::runTask(database.connection().run([](sql::Session& session) {
        QString sql;
        session.query({ "SELECT sql FROM sqlite_master WHERE name = 'local_orders'", {}, "sqlite_master" },
            [&](sql::Cursor& cursor) { sql = cursor.next() ? cursor.text(0) : QString(); });
        return sql;
    }));
    auto file = std::make_unique<SQLite::Database>(
        path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    file->exec(schema.toStdString());
    return file;
}

int run(int rounds)
{
    test::SyncFixture f;
    f.signIn(QStringLiteral("9847000002"));
    auto& service = f.session.sandbox.service();
    service.records().setPageSize(pageSize);
    Json& orders = service.records().of(service.store().tenants().front()).orders;
    orders = bench::serviceOrders(orders, orderCount);
    const double megabytes = double(json::dump(orders).size()) / 1e6;

    const auto repository = f.session.container.read(ordersRepositoryProvider);
    const auto api = f.session.api();
    const auto database = f.database();
    test::runTask(repository->syncOrders(), std::chrono::minutes(2));
    const qint64 stored = test::runTask(database->localOrders().select().count());
    if (stored != orderCount) {
        std::fprintf(
            stderr, "expected %d stored orders, found %lld\n", orderCount, static_cast<long long>(stored));
        return 1;
    }
    const auto floorRows = bench::orderRows(orderCount);
    const auto file
        = floorFile(*database, QDir::temp().filePath(QStringLiteral("bench_orders_floor.sqlite")));

    bench::Samples samples;
    for (int round = 0; round < rounds; ++round) {
        samples.add("sync",
            bench::millisecondsOf([&] { test::runTask(repository->syncOrders(), std::chrono::minutes(2)); }));
        samples.add("pull", bench::millisecondsOf([&] {
            test::runTask(
                api->getAllPages<DeliveryOrder>(QStringLiteral("/orders"), &OrdersRepository::ordersFromPage),
                std::chrono::minutes(2));
        }));
        file->exec("DELETE FROM local_orders");
        samples.add("floor", bench::millisecondsOf([&] { bench::insertWithRawSqlite(*file, floorRows); }));
    }
    const double sync = samples.median("sync");
    const double pull = samples.median("pull");
    const double floor = samples.median("floor");
    std::printf(
        "pull + reconcile of %d stored orders (%.1f MB in pages of %d), medians of %d interleaved rounds\n",
        orderCount, megabytes, pageSize, rounds);
    bench::report("syncOrders, the whole", sync);
    bench::report("  the pull (pages fetched and read)", pull);
    std::printf("  %-56s %9.2f ms per MB\n", "", pull / megabytes);
    bench::report("  the reconcile (the rest)", sync - pull, floor, "raw SQLite inserts");
    return 0;
}

} // namespace
} // namespace dovrenta

int main(int argc, char** argv)
{
    return dovrenta::bench::runOffscreen(argc, argv, dovrenta::run);
}
