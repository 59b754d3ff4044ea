#pragma once

#include "app/router/app_router.h"
#include "features/kitchen/data/kitchen_repository.h"
#include "features/pos/application/print_backend.h"
#include "features/pos/data/pos_repository.h"
#include "features/pos/data/print_preferences.h"
#include "features/pos/presentation/qt_print_backend.h"
#include "gate.h"
#include "http_session_fixture.h"
#include "run_task.h"
#include "support/fake_dialogs.h"
#include "support/fake_shell_services.h"

#include <QStringList>

#include <deque>

namespace dovrenta::test {

// A printer reached through the print dialog: each job is recorded and
// answered from `answers` (printed once they run out); while `hold` is shut a
// job waits for it.
class ScriptedKotPrinter : public PrintBackend {
public:
    std::deque<bool> answers;
    std::shared_ptr<Gate> hold;
    QStringList jobs;

    bool canListPrinters() const override { return false; }
    QCoro::Task<QList<PrinterInfo>> listPrinters() override { co_return QList<PrinterInfo>(); }
    QCoro::Task<bool> printDirect(QString, PrintJob) override { co_return false; }
    QCoro::Task<bool> printWithDialog(PrintJob job) override
    {
        jobs.append(job.name);
        if (const std::shared_ptr<Gate> gate = hold; gate && !gate->isOpen()) {
            // A local: GCC 12 destroys a temporary inside co_await twice.
            Gate::Awaiter waiting { gate };
            co_await waiting;
        }
        if (answers.empty()) {
            co_return true;
        }
        const bool printed = answers.front();
        answers.pop_front();
        co_return printed;
    }
};

// The sample restaurant on the sandbox, signed in as its super admin, with a
// scripted printer and the kitchen preference printing through the dialog.
class KitchenFixture {
public:
    static constexpr char paneerTikka[] = "f3bf0844-9d1f-46df-ad02-759cdc4dbc90"; // Main Kitchen
    static constexpr char masalaChai[] = "98c3f8ee-51af-4690-8b9e-97758993e8cc"; // Beverage Counter

    KitchenFixture()
        : session(0, std::nullopt, overrides())
    {
        session.selectTenant(QStringLiteral("DOVR2026"));
        session.signIn(QStringLiteral("9847000001"));
        shell.setUser(shellUser(AppRole::superAdmin, allKitchenPermissions()));
        const PrintPreference dialog { .area = PrintArea::kitchenKot, .previewEnabled = true };
        runTask(session.container.read(receiptPrintPreferencesProvider)->setPreference(dialog));
    }

    static QStringList allKitchenPermissions()
    {
        return { QStringLiteral("kitchen.view"), QStringLiteral("kitchen.view_ready"),
            QStringLiteral("kitchen.accept_kot"), QStringLiteral("kitchen.self_assign"),
            QStringLiteral("kitchen.assign_chef"), QStringLiteral("kitchen.mark_ready"),
            QStringLiteral("kitchen.print_kot"), QStringLiteral("kitchen.handoff") };
    }

    // The menu's kitchen named `name` on the sandbox.
    Json& kitchen(const char* name)
    {
        for (Json& kitchen : session.sandbox.service().store().tenants().front().menu["kitchens"]) {
            if (json::readText(kitchen, "name") == QLatin1String(name)) {
                return kitchen;
            }
        }
        throw std::runtime_error("no such kitchen");
    }

    // An eat-in order at the garden table of `tableIndex` (all free) with one line of each item;
    // the service makes one ticket per kitchen.
    void sendOrder(int tableIndex, std::initializer_list<const char*> items)
    {
        PosOrderRequest order { .orderType = PosOrderType::eatIn };
        const Json& areas = session.sandbox.service().store().tenants().front().diningAreas;
        order.diningTableId = json::readText(areas[2]["tables"][std::size_t(tableIndex)], "id");
        for (const char* item : items) {
            order.items.append(PosCartItem { .catalogItemId = QString::fromLatin1(item),
                .name = QStringLiteral("Item %1").arg(order.items.size() + 1),
                .unitPrice = 100,
                .quantity = 2,
                .notes = QStringLiteral("Less spicy") });
        }
        runTask(session.container.read(posRepositoryProvider)->createOrder(order));
    }

    QList<KotTicket> tickets()
    {
        return runTask(session.container.read(kitchenRepositoryProvider)->listKots());
    }

    // "METHOD path?query body" of every kitchen request, in order.
    QStringList kitchenRequests()
    {
        QStringList sent;
        for (const auto& request : session.sandbox.service().requestLog().entries()) {
            if (request.path.contains(u"/kitchen/")) {
                const QString query = request.query.isEmpty() ? QString() : u'?' + request.query.toString();
                sent.append(QString::fromLatin1(request.method) + u' '
                    + request.path.mid(sandbox::SandboxService::apiRoot().size()) + query
                    + (request.body.isEmpty() ? QString() : u' ' + QString::fromUtf8(request.body)));
            }
        }
        return sent;
    }

    std::shared_ptr<ScriptedKotPrinter> printer = std::make_shared<ScriptedKotPrinter>();
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
    SessionFixture session;
    AppRouter router { guardOver(session.container) };
    FakeShellServices shell { session.container, router };

private:
    std::vector<Override> overrides()
    {
        std::vector<Override> all = shellStateInTestHands();
        all.push_back(dialogsProvider.overrideWithValue(dialogs));
        all.push_back(printBackendProvider.overrideWithValue(std::shared_ptr<PrintBackend>(printer)));
        return all;
    }
};

} // namespace dovrenta::test
