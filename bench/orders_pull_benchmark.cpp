// A full pull of 10,000 orders, all of them stored already and 100 of them
// changed on the service since the last pull, through the real
// OrdersRepository::syncOrders against the sandbox service in-process (pages
// of 200 orders). In each round: the whole sync; the pull alone (every page
// fetched and read by the same API call and page reader, on a worker thread
// as the sync reads them, and beside it on the UI thread), so that the
// reconcile is the difference; the sandbox's own time in each (it runs on the
// measured thread); the floor of the pull, the same page bodies read from
// memory and parsed; and the floors of the reconcile, raw SQLite inserting
// the 100 changed rows, and all 10,000, in one transaction with one prepared
// statement.
//   build/release/bin/bench_orders_pull [rounds]
#include "bench_support.h"
#include "core/api/api_client.h"
#include "features/orders/data/orders_repository.h"
#include "offscreen_main.h"
#include "order_rows.h"
#include "run_task.h"
#include "service_orders.h"
#include "service_pages.h"
#include "sync_fixture.h"

#include <SQLiteCpp/Database.h>

#include <QDateTime>
#include <QDir>

namespace dovrenta {
namespace {

constexpr int orderCount = 10000;
constexpr int pageSize = 200;
constexpr int changedPerRound = 100;

// `count` orders of the service, from the `round`th on, move to another status.
void changeOrders(Json& orders, int round, int count)
{
    for (int index = 0; index < count; ++index) {
        Json& order = orders.at(std::size_t(round * count + index) % orders.size());
        order["status"] = json::readText(order, "status") == u"preparing" ? "new_order" : "preparing";
        order["updated_at"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    }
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
    const std::vector<LocalOrdersCompanion> changedRows(
        floorRows.begin(), floorRows.begin() + changedPerRound);
    const std::vector<QByteArray> bodies = bench::pageBodies(*api->httpClient(), QStringLiteral("/orders"));
    const auto standIn = [&service] { return double(service.handlingNanoseconds()) / 1e6; };
    const auto file = bench::localOrdersFile(
        *database, QDir::temp().filePath(QStringLiteral("bench_orders_floor.sqlite")));

    bench::Samples samples;
    for (int round = 0; round < rounds; ++round) {
        changeOrders(orders, round, changedPerRound);
        double before = standIn();
        samples.add("sync",
            bench::millisecondsOf([&] { test::runTask(repository->syncOrders(), std::chrono::minutes(2)); }));
        samples.add("sync stand-in", standIn() - before);
        for (const bool offUiThread : { false, true }) {
            const std::string pull = offUiThread ? "pull" : "pull on the UI thread";
            before = standIn();
            samples.add(pull, bench::millisecondsOf([&] {
                test::runTask(api->getAllPages<DeliveryOrder>(QStringLiteral("/orders"),
                                  &OrdersRepository::ordersFromPage, {}, offUiThread),
                    std::chrono::minutes(2));
            }));
            samples.add(pull + " stand-in", standIn() - before);
        }
        samples.add("parse floor", bench::parseMilliseconds(bodies));
        file->exec("DELETE FROM local_orders");
        samples.add(
            "changed floor", bench::millisecondsOf([&] { bench::insertWithRawSqlite(*file, changedRows); }));
        file->exec("DELETE FROM local_orders");
        samples.add("floor", bench::millisecondsOf([&] { bench::insertWithRawSqlite(*file, floorRows); }));
    }
    const double sync = samples.median("sync");
    const double pull = samples.median("pull");
    const double pullStandIn = samples.median("pull stand-in");
    const double reconcile = sync - samples.median("sync stand-in") - (pull - pullStandIn);
    std::printf("pull + reconcile of %d stored orders, %d changed (%.1f MB in pages of %d), medians of %d "
                "interleaved rounds\n",
        orderCount, changedPerRound, megabytes, pageSize, rounds);
    bench::report("syncOrders, the whole", sync);
    bench::report("  the sandbox's own time in it", samples.median("sync stand-in"));
    bench::report("  the pull (pages fetched, read on a worker)", pull);
    bench::report("    less the sandbox's own time", pull - pullStandIn, samples.median("parse floor"),
        "bodies parsed from memory");
    std::printf("  %-56s %9.2f ms per MB\n", "", (pull - pullStandIn) / megabytes);
    bench::report("    the same read on the UI thread, less the sandbox",
        samples.median("pull on the UI thread") - samples.median("pull on the UI thread stand-in"),
        samples.median("parse floor"), "bodies parsed from memory");
    bench::report("  the reconcile (the rest, less the sandbox)", reconcile, samples.median("changed floor"),
        "raw SQLite inserts of the changed rows");
    bench::report("", reconcile, samples.median("floor"), "raw SQLite inserts of every row");
    return 0;
}

} // namespace
} // namespace dovrenta

int main(int argc, char** argv)
{
    return dovrenta::bench::runOffscreen(argc, argv, dovrenta::run);
}
