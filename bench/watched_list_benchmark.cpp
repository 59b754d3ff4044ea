// A screen's list of 50,000 orders, newest change first, re-delivered after
// one write: the real watched query of local_orders (Select::snapshots(),
// patched by the rows the write changed) under a StreamProvider, shown by the
// screen kit's RowListModel. Each round changes one order so
// that it moves to the top, and measures the time from the write to the
// model's change, and the CPU time the UI thread spent meanwhile.
//   build/release/bin/bench_watched_list [rounds]
#include "bench_support.h"
#include "core/database/local_database_provider.h"
#include "offscreen_main.h"
#include "order_rows.h"
#include "run_task.h"
#include "shared/widgets/row_list_model.h"

#include <QEventLoop>
#include <QTimer>

#include <ctime>

namespace dovrenta {
namespace {

constexpr int orderCount = 50000;

const StreamProvider<RowSnapshot<LocalOrder>> newestOrdersProvider { "newestOrders",
    [](Ref& ref) {
        auto query = ref.watch(localDatabaseProvider)->localOrders().select();
        query.orderBy(LocalOrders::updatedAt, sql::SortOrder::Descending);
        return query.snapshots();
    } };

double threadCpuMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs the event loop until the model announces a change, at most a minute.
void waitForChange(QAbstractItemModel& model)
{
    QEventLoop loop;
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, &loop, &QEventLoop::quit);
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &loop, &QEventLoop::quit);
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &loop, &QEventLoop::quit);
    QTimer::singleShot(std::chrono::minutes(1), &loop, &QEventLoop::quit);
    loop.exec();
}

int run(int rounds)
{
    ProviderContainer container;
    const auto database = container.read(localDatabaseProvider);
    auto rows = bench::orderRows(orderCount);
    sql::Batch batch;
    for (const auto& row : rows) {
        batch.insert(row);
    }
    test::runTask(database->connection().batch(std::move(batch)), std::chrono::minutes(2));
    RowListModel<LocalOrder> model(
        container, newestOrdersProvider, [](const LocalOrder& order) { return order.id; },
        [](const LocalOrder& order, int role) {
            return role == Qt::DisplayRole ? QVariant(order.customerName) : QVariant();
        });
    if (!test::waitUntil([&] { return model.rowCount() == orderCount; }, std::chrono::minutes(1))) {
        std::fprintf(stderr, "the list did not load\n");
        return 1;
    }

    bench::Samples samples;
    for (int round = 0; round < rounds; ++round) {
        LocalOrdersCompanion change = rows[std::size_t(round * 997 % orderCount)];
        change.status = round % 2 == 0 ? QStringLiteral("cancelled") : QStringLiteral("delivered");
        change.updatedAt = QDateTime::fromSecsSinceEpoch(1767225600 + orderCount + round);
        const double cpuBefore = threadCpuMilliseconds();
        samples.add("delivery", bench::millisecondsOf([&] {
            auto writing = database->localOrders().upsert(change);
            test::runTask(std::move(writing));
            waitForChange(model);
        }));
        samples.add("ui thread", threadCpuMilliseconds() - cpuBefore);
        // Lets the rest of the change land before the next round.
        test::waitUntil([&] { return model.rowAt(0).id == change.id.value(); }, std::chrono::minutes(1));
        if (model.rowCount() != orderCount || model.rowAt(0).status != change.status.value()) {
            std::fprintf(stderr, "the list does not show the change\n");
            return 1;
        }
    }
    std::printf("watched list of %d orders after one write, medians of %d rounds\n", orderCount, rounds);
    bench::report("write to the model's change", samples.median("delivery"));
    bench::report("  CPU time of the UI thread meanwhile", samples.median("ui thread"));
    return 0;
}

} // namespace
} // namespace dovrenta

int main(int argc, char** argv)
{
    return dovrenta::bench::runOffscreen(argc, argv, dovrenta::run);
}
