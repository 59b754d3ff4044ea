// Adding an item at the POS until the cart is painted again, with a 300-item
// menu and 40 lines in the cart: the controller's addItem, the cart panel's
// render that follows its state change, the layout, and a paint of the window
// as the screen shows it (offscreen). Each repetition times one add; the
// median and the 95th percentile are reported (the goal is one frame, 16 ms).
#include "features/pos/application/pos_controller.h"
#include "features/pos/presentation/pos_cart_panel.h"
#include "offscreen_benchmarks_main.h"
#include "scripted_pos_interactions.h"
#include "shared/theme/app_theme.h"
#include "sync_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QScrollArea>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

using namespace dovrenta;

constexpr int menuSize = 300;
constexpr int cartLines = 40;

QList<CatalogItem> menu()
{
    QList<CatalogItem> items;
    for (int i = 0; i < menuSize; ++i) {
        CatalogItem item;
        item.id = QStringLiteral("item-%1").arg(i);
        item.name = QStringLiteral("Menu item %1").arg(i);
        item.price = 80 + i;
        item.portions = { { .id = item.id + u"-half", .name = QStringLiteral("Half"), .price = 80.0 + i },
            { .id = item.id + u"-full", .name = QStringLiteral("Full"), .price = 140.0 + i } };
        items.append(item);
    }
    return items;
}

// The manager's POS with its cart panel in a window of 1280 by 900 pixels.
struct PosCart {
    PosCart()
    {
        AppTheme(ThemeBrightness::light).apply(*qApp);
        sync.signIn(QStringLiteral("9847000003"));
        view.catalogueItems = menu();
        panel = new PosCartPanel(pos);
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setWidget(panel);
        auto* row = new QHBoxLayout(&window);
        row->addWidget(scroll);
        QObject::connect(
            &pos, &PosController::stateChanged, panel, [this] { panel->render(pos.state(), view); });
        panel->render(pos.state(), view);
        window.resize(1280, 900);
        window.show();
        for (int line = 0; line < cartLines; ++line) {
            add(line);
        }
        settle();
    }

    void add(int line)
    {
        const CatalogItem& item = view.catalogueItems.at(line % menuSize);
        pos.setCatalogueSelection({ item, item.portions.at(line % 2) });
        pos.setEntry([&] {
            PosEntryForm entry = pos.state().entry;
            entry.itemName = item.name;
            entry.quantity = QString::number(1 + line % 3);
            return entry;
        }());
        pos.addItem();
    }

    // Lays the window out and paints what it shows.
    void repaint()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        benchmark::DoNotOptimize(window.grab().cacheKey());
    }

    void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        repaint();
    }

    test::SyncFixture sync;
    test::ScriptedPosInteractions ui;
    PosController pos { sync.session.container, ui, PosController::Services {} };
    PosScreenView view;
    QWidget window;
    PosCartPanel* panel = nullptr;
};

std::unique_ptr<PosCart> cart;

void addItemToRepaintedCart(benchmark::State& state)
{
    int next = cartLines;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        cart->add(next++);
        cart->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);

        // Back to 40 lines for the next add, untimed.
        const QString added = cart->pos.state().cart.constLast().localId;
        while (cart->pos.state().cart.size() > cartLines) {
            auto lowering = cart->pos.decrementOrRemoveItem(added);
        }
        cart->settle();
    }
    if (cart->pos.state().cart.size() != cartLines) {
        state.SkipWithError("the cart did not keep its 40 lines");
    }
}

BENCHMARK(addItemToRepaintedCart)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(200)
    ->ComputeStatistics("p95", bench::percentile95)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreenBenchmarks(
        argc, argv, [] { cart = std::make_unique<PosCart>(); }, [] { cart.reset(); });
}
