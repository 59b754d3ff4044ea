// The orders board of 5,000 orders, every column shown: one order's status
// changes (the watched list arrives with that one row replaced, as the
// repository's patched snapshots do) and the column models follow, alone and
// until the columns are laid out and painted again.
//   build/dev/bin/bench_orders_board
#include "features/orders/presentation/order_card_list.h"
#include "features/orders/presentation/orders_board.h"
#include "offscreen_benchmarks_main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

namespace dovrenta {
namespace {

constexpr int orderCount = 5000;

DeliveryOrder benchOrder(int number)
{
    using enum OrderStatus;
    static const OrderStatus statuses[]
        = { newOrder, preparing, prepared, packed, assigned, outForDelivery, delivered, cancelled };
    DeliveryOrder order;
    order.id = QStringLiteral("order-%1").arg(number);
    order.orderNumber = QStringLiteral("TD-20261215-%1").arg(number, 5, 10, QChar(u'0'));
    order.customerName = QStringLiteral("Customer %1").arg(number);
    order.customerPhone = QStringLiteral("98470%1").arg(number, 5, 10, QChar(u'0'));
    order.deliveryAddress = QStringLiteral("%1 Marine Drive, Ernakulam, Kochi").arg(number);
    order.orderAmount = 120 + number % 900;
    order.status = statuses[number % 8];
    order.fulfillmentType = number % 3 == 0 ? OrderFulfillmentType::dineIn : OrderFulfillmentType::delivery;
    for (int line = 0; line < 1 + number % 5; ++line) {
        order.items.append(
            OrderLineItem { .name = QStringLiteral("Dish %1").arg(line), .quantity = 1 + line });
    }
    return order;
}

// The board of the back office's every-order mode with a card list per column in a window.
struct ShownBoard {
    ShownBoard()
    {
        auto* row = new QHBoxLayout(&window);
        for (const OrderStatus status : ordersModeInfo(OrdersScreenMode::admin).statuses) {
            auto* list = new OrderCardList(AppTranslations(QStringLiteral("en")), [](const DeliveryOrder&) {
                return OrderCardOptions { .action = OrderCardAction { .label = QStringLiteral("Next") } };
            });
            list->setOrders(board.column(status));
            list->setFixedWidth(300);
            row->addWidget(list);
        }
        for (int number = 0; number < orderCount; ++number) {
            rows.push_back(std::make_shared<const DeliveryOrder>(benchOrder(number)));
        }
        const RowSnapshot<DeliveryOrder> all(rows, 0, {});
        version = all.version();
        board.setOrders(all);
        window.resize(2600, 900);
        window.show();
        QApplication::processEvents();
    }

    // The list after the next order's status moved on by one, as the
    // repository hands it: the same rows with that one replaced, and the edit.
    RowSnapshot<DeliveryOrder> nextChange()
    {
        const std::size_t index = std::size_t(next++ * 997 % orderCount);
        DeliveryOrder changed = *rows[index];
        changed.status
            = changed.status == OrderStatus::newOrder ? OrderStatus::preparing : OrderStatus::newOrder;
        rows[index] = std::make_shared<const DeliveryOrder>(changed);
        RowSnapshot<DeliveryOrder> snapshot(rows, version,
            { RowEdit<DeliveryOrder> {
                RowEdit<DeliveryOrder>::Kind::change, int(index), int(index), rows[index] } });
        version = snapshot.version();
        return snapshot;
    }

    OrdersBoard board { OrdersScreenMode::admin };
    QWidget window;
    std::vector<OrderRow> rows;
    quint64 version = 0;
    int next = 0;
};

std::unique_ptr<ShownBoard> shown;

// One status change until every column model has followed, and with
// `repaint` until the columns are laid out and painted again.
void statusChange(benchmark::State& state, bool repaint)
{
    for (auto _ : state) {
        const RowSnapshot<DeliveryOrder> change = shown->nextChange();
        QElapsedTimer timer;
        timer.start();
        shown->board.setOrders(change);
        if (repaint) {
            QApplication::processEvents();
            shown->window.repaint();
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        QApplication::processEvents();
    }
}

BENCHMARK_CAPTURE(statusChange, columnModels, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(200)
    ->ComputeStatistics("p95", bench::percentile95)
    ->ReportAggregatesOnly(true);

BENCHMARK_CAPTURE(statusChange, repaintedBoard, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(200)
    ->ComputeStatistics("p95", bench::percentile95)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace dovrenta

int main(int argc, char** argv)
{
    return dovrenta::bench::runOffscreenBenchmarks(
        argc, argv, [] { dovrenta::shown = std::make_unique<dovrenta::ShownBoard>(); },
        [] { dovrenta::shown.reset(); });
}
