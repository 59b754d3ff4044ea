#pragma once

#include "core/database/local_database_provider.h"
#include "core/storage/secure_token_storage_provider.h"
#include "features/kitchen/data/kitchen_repository.h"
#include "features/pos/data/pos_repository.h"
#include "features/printing/application/print_backend.h"
#include "features/printing/data/print_preferences.h"
#include "features/printing/presentation/qt_print_backend.h"
#include "features/tenant/application/tenant_controller.h"
#include "gate.h"
#include "http_session_fixture.h"
#include "run_task.h"
#include "shared/router/app_router.h"
#include "support/fake_dialogs.h"
#include "support/fake_shell_services.h"

#include <QStringList>

#include <deque>

namespace dovrenta::test {

// A printer: each job, through the print dialog or straight on one of the
// listed `printers`, is recorded and answered from `answers` (printed once
// they run out); while `hold` is shut a job waits for it.
class ScriptedKotPrinter : public PrintBackend {
public:
    std::deque<bool> answers;
    std::shared_ptr<Gate> hold;
    QStringList jobs; // through the dialog
    QList<PrinterInfo> printers;
    QStringList directJobs; // "<printer> <job>"

    bool canListPrinters() const override { return true; }
    // A copy: GCC 12 moves a member named in co_return.
    QCoro::Task<QList<PrinterInfo>> listPrinters() override { co_return QList<PrinterInfo>(printers); }
    QCoro::Task<bool> printDirect(QString printer, PrintJob job) override
    {
        directJobs.append(printer + u' ' + job.name);
        auto answering = answer();
        co_return co_await answering;
    }
    QCoro::Task<bool> printWithDialog(PrintJob job) override
    {
        jobs.append(job.name);
        auto answering = answer();
        co_return co_await answering;
    }

private:
    QCoro::Task<bool> answer()
    {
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
        runTask(session.container.read(receiptPrintPreferencesProvider)->setPreference(preference));
    }

    static QStringList allKitchenPermissions()
    {
        return { QStringLiteral("kitchen.view"), QStringLiteral("kitchen.view_ready"),
            QStringLiteral("kitchen.accept_kot"), QStringLiteral("kitchen.self_assign"),
            QStringLiteral("kitchen.assign_chef"), QStringLiteral("kitchen.mark_ready"),
            QStringLiteral("kitchen.print_kot"), QStringLiteral("kitchen.handoff") };
    }

    // The kitchen preference of this device printing straight on the printer
    // "kot-printer", without a preview, saved as the settings save it, and
    // that printer listed when `listed`.
    void printOnSavedPrinter(bool listed = true)
    {
        preference = PrintPreference { .area = PrintArea::kitchenKot,
            .previewEnabled = false,
            .printerUrl = QStringLiteral("kot-printer"),
            .printerName = QStringLiteral("KOT printer") };
        printer->printers.clear();
        if (listed) {
            printer->printers.append(
                PrinterInfo { .url = QStringLiteral("kot-printer"), .name = QStringLiteral("KOT printer") });
        }
        runTask(savePrintPreference(session.container, preference));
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

    // The kitchen ticket preference of the fixture's devices.
    PrintPreference preference { .area = PrintArea::kitchenKot, .previewEnabled = true };
    std::shared_ptr<ScriptedKotPrinter> printer = std::make_shared<ScriptedKotPrinter>();
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
    SessionFixture session;
    AppRouter router { guardOver(session.container) };
    FakeShellServices shell { session.container, router };

    // The overrides of a device of this fixture: the user and texts in the
    // test's hands, the fake dialogs and the scripted printer.
    std::vector<Override> deviceOverrides()
    {
        std::vector<Override> all = shellStateInTestHands();
        all.push_back(dialogsProvider.overrideWithValue(dialogs));
        all.push_back(printBackendProvider.overrideWithValue(std::shared_ptr<PrintBackend>(printer)));
        return all;
    }

private:
    std::vector<Override> overrides() { return deviceOverrides(); }
};

// A second device of the fixture's restaurant: its own container, secure
// store and local database, signed in as the fixture's member, with the same
// printer, dialogs and kitchen print preference.
class KitchenDevice {
public:
    explicit KitchenDevice(KitchenFixture& f)
        : container(containerOverrides(f))
    {
        publishTenant(container, f.session.container.read(tenantControllerProvider).value());
        const sandbox::SandboxTenant& tenant = f.session.sandbox.service().store().tenants().front();
        for (const sandbox::SandboxStaffMember& member : tenant.staff) {
            if (member.mobileNumber == u"9847000001") {
                const auto tokens = f.session.sandbox.service().sessions().openSession(tenant, member);
                runTask(container.read(secureTokenStorageProvider)
                            ->saveTokens(tokens.accessToken, tokens.refreshToken));
            }
        }
        shell.setUser(shellUser(AppRole::superAdmin, KitchenFixture::allKitchenPermissions()));
        runTask(container.read(receiptPrintPreferencesProvider)->setPreference(f.preference));
    }

    std::shared_ptr<MemorySecureStore> secrets = std::make_shared<MemorySecureStore>();
    ProviderContainer container;
    AppRouter router { guardOver(container) };
    FakeShellServices shell { container, router };

private:
    std::vector<Override> containerOverrides(KitchenFixture& f)
    {
        std::vector<Override> all = sandboxClientOverrides(f.session.sandbox.settings(), secrets);
        for (Override& override : f.deviceOverrides()) {
            all.push_back(std::move(override));
        }
        all.push_back(
            localDatabaseProvider.overrideWith([](Ref&) { return std::make_shared<LocalDatabase>(); }));
        return all;
    }
};

} // namespace dovrenta::test
