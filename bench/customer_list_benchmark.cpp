// A keystroke in the customer list's search until the window is painted again:
// 5,000 local customers with two saved locations each; each repetition sets
// the search to the next text of a word typed and taken back letter by letter,
// waits until the list shows the customers of that text (the query runs on the
// database worker and filters in SQL) and repaints the whole window into its
// backing store (offscreen). The median and the 95th percentile are reported
// (the goal is under 30 ms).
#include "app/router/app_router.h"
#include "app/theme/app_theme.h"
#include "core/database/local_database.h"
#include "features/customers/data/customer.h"
#include "features/customers/presentation/customers_screen.h"
#include "offscreen_benchmarks_main.h"
#include "run_task.h"
#include "support/fake_shell_services.h"
#include "sync_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

using namespace dovrenta;

constexpr int customerCount = 5000;

const char* const firstNames[] = { "Anil", "Anu", "Bea", "Cyril", "Deepa", "Farhan", "Gita", "Hari", "Indu",
    "Jacob", "Kavya", "Lakshmi", "Manoj", "Nisha", "Omana", "Pradeep", "Ravi", "Sneha", "Thomas", "Usha" };
const char* const lastNames[]
    = { "Menon", "Nair", "Joseph", "Pillai", "Varghese", "Iyer", "Khan", "Das", "Kurian", "Thampi" };

// What the search is set to, one keystroke after the other: a name typed and taken back.
const QStringList keystrokes { QStringLiteral("r"), QStringLiteral("ra"), QStringLiteral("rav"),
    QStringLiteral("ravi"), QStringLiteral("ravi n"), QStringLiteral("ravi"), QStringLiteral("rav"),
    QStringLiteral("ra"), QStringLiteral("r"), QString() };

Customer customer(int i)
{
    Customer made { .id = QStringLiteral("5b1f0c52-32f5-4e7e-9a3b-%1").arg(i, 12, 10, QLatin1Char('0')),
        .name = QString::fromLatin1(firstNames[i % 20]) + u' ' + QString::fromLatin1(lastNames[(i / 20) % 10])
            + u' ' + QString::number(i),
        .mobileNumber = QStringLiteral("98%1").arg(47000000 + i, 8, 10, QLatin1Char('0')),
        .isActive = true };
    for (int l = 0; l < 2; ++l) {
        made.locations.append({ .id = QStringLiteral("location-%1").arg(i * 2 + l),
            .customerId = made.id,
            .label = l == 0 ? QStringLiteral("Home") : QStringLiteral("Office"),
            .address = QStringLiteral("%1, Seaport-Airport Road, Kakkanad, Ernakulam 6820%2").arg(i).arg(l),
            .isDefault = l == 0 });
    }
    return made;
}

// How many customers the search shows for `text`, as the list filters them.
int expectedFor(const QList<Customer>& all, const QString& text)
{
    const QString search = text.trimmed();
    return int(std::count_if(all.cbegin(), all.cend(), [&](const Customer& c) {
        return c.name.contains(search, Qt::CaseInsensitive) || c.mobileNumber.contains(search);
    }));
}

struct CustomerListWindow {
    CustomerListWindow()
    {
        AppTheme(ThemeBrightness::light).apply(*qApp);
        sync.signIn(QStringLiteral("9847000002"));
        sync.takeServiceDown(); // the local customers only: the list's pull fails at once
        for (int i = 0; i < customerCount; ++i) {
            all.append(customer(i));
        }
        for (const QString& text : keystrokes) {
            expected.append(expectedFor(all, text));
        }
        test::runTask(sync.database()->connection().transaction([customers = all](sql::Session& session) {
            for (const Customer& made : customers) {
                session.upsert(customerToLocal(made));
                for (const CustomerLocation& location : made.locations) {
                    session.upsert(customerLocationToLocal(location));
                }
            }
        }));
        router.goToLocation(QStringLiteral("/admin/customers"));
        screen = std::make_unique<CustomersScreen>(shell, router.current());
        screen->resize(1280, 900);
        screen->show();
        waitFor(customerCount);
        settle();
    }

    void waitFor(int count)
    {
        while (screen->shownCustomers().size() != count) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }

    // The search takes the next text; until the list shows its customers, then a paint of the window.
    void type(int round)
    {
        const QString& text = keystrokes[round % keystrokes.size()];
        screen->searchField()->setText(text);
        waitFor(expected[round % keystrokes.size()]);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        screen->repaint();
    }

    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        benchmark::DoNotOptimize(screen->grab().cacheKey());
    }

    test::SyncFixture sync;
    QList<Customer> all;
    AppRouter router { test::guardOver(sync.session.container) };
    test::FakeShellServices shell { sync.session.container, router };
    std::unique_ptr<CustomersScreen> screen;
    // How many customers each keystroke shows; no two in a row are equal.
    QList<int> expected;
};

std::unique_ptr<CustomerListWindow> window;

void keystrokeToRepaintedList(benchmark::State& state)
{
    for (qsizetype i = 0; i < window->expected.size(); ++i) {
        if (window->expected[i] == window->expected[(i + 1) % window->expected.size()]) {
            state.SkipWithError(
                "two keystrokes in a row show as many customers: the wait cannot tell them apart");
            return;
        }
    }
    int round = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        window->type(round);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        ++round;
        window->settle();
    }
}

BENCHMARK(keystrokeToRepaintedList)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(96)
    ->ComputeStatistics("p95", bench::percentile95)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreenBenchmarks(
        argc, argv, [] { window = std::make_unique<CustomerListWindow>(); }, [] { window.reset(); });
}
