#pragma once

// A walk over the screens of the application as a desktop shows them: each
// screen in each of its steps, reached as a user reaches it, against the
// sandbox service's sample restaurant.
#include "app/feature_screens.h"
#include "app/route_screens.h"
#include "core/localization/app_localization_providers.h"
#include "core/sync/app_sync_controller.h"
#include "core/utils/clock.h"
#include "fake_clock.h"
#include "features/auth/application/auth_flow_controller.h"
#include "features/settings/presentation/settings_tabs.h"
#include "features/tenant/application/tenant_controller.h"
#include "http_session_fixture.h"
#include "run_task.h"
#include "shared/router/app_routes.h"
#include "support/fake_dialogs.h"
#include "support/fake_shell_services.h"
#include "support/themed_test.h"

#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

namespace dovrenta {
namespace {

using test::runTask;
using test::waitUntil;

const char* const languages[] = { "en", "ml", "hi", "ta", "bn" };
const QString sampleRestaurant = QStringLiteral("DOVR2026");
const QString demoRestaurant = QStringLiteral("HALVRI01");
const QString receptionist = QStringLiteral("9847000008");
const QString sampleAdmin = QStringLiteral("9847000002");
const QString deliveryAgent = QStringLiteral("9847000008");

// A sync state in the test's hands: no timer, no pulls. Every resource counts
// as pulled just now, so that no screen asks for a pull; the test's clock stands
// still, so none grows stale however long a loaded machine takes. (It has none
// of the controller's services: a pull would have nothing to ask.)
class QuietSyncController : public AppSyncController {
public:
    AppSyncState build() override
    {
        AppSyncState state;
        for (const SyncResource resource : allSyncResources) {
            state.resources[resource] = { .lastSyncedAt = Clock::current().now(), .hasSyncedOnce = true };
        }
        return state;
    }
};

// One screen in one of its steps: how to reach the step, and the screen.
struct ScreenStep {
    const char* name;
    std::function<void()> prepare;
    std::function<QWidget*()> build;
};

class ScreenWalkTest : public test::ThemedTest {
protected:
    // Shows `screen` as the active window at that size, once its work has settled.
    std::unique_ptr<QWidget> show(QWidget* screen, QSize size)
    {
        std::unique_ptr<QWidget> shown(screen);
        shown->resize(size);
        shown->show();
        QApplication::setActiveWindow(shown.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(shown.get()));
        QTest::qWait(50);
        return shown;
    }

    void signOut()
    {
        session.container.read(authFlowProvider.notifier()).reset();
        if (shell.user()) {
            runTask(session.container.read(authControllerProvider.notifier()).signOut());
        }
        if (session.container.read(tenantControllerProvider)) {
            runTask(session.container.read(tenantControllerProvider.notifier()).changeRestaurant());
        }
    }

    QWidget* atRoute(const QString& route, const RouteParameters& query = {})
    {
        router.go(route, {}, query);
        QWidget* screen = buildFeatureScreen(shell, router.current());
        return screen != nullptr ? screen : buildRouteScreen(shell, router.current());
    }

    // The steps of the entry flow.
    std::vector<ScreenStep> entrySteps()
    {
        return {
            { "splash", [this] { signOut(); }, [this] { return atRoute(RouteNames::splash); } },
            { "login", [this] { signOut(); }, [this] { return atRoute(RouteNames::login); } },
            { "login_restaurant",
                [this] {
                    signOut();
                    session.selectTenant(sampleRestaurant);
                },
                [this] { return atRoute(RouteNames::login); } },
            { "login_demo",
                [this] {
                    signOut();
                    session.selectTenant(demoRestaurant);
                },
                [this] { return atRoute(RouteNames::login); } },
            { "otp",
                [this] {
                    signOut();
                    session.selectTenant(sampleRestaurant);
                    runTask(session.container.read(authFlowProvider.notifier()).startLogin(receptionist));
                },
                [this] {
                    return atRoute(RouteNames::otp, { { QStringLiteral("phone"), receptionist } });
                } },
        };
    }

    // The steps of the entry flow, and the screens behind it.
    std::vector<ScreenStep> steps()
    {
        std::vector<ScreenStep> all = entrySteps();
        const auto asAdmin = [this](const char* name, const QString& route) {
            return ScreenStep { name, [this] { signInAsAdmin(); }, [this, route] { return atRoute(route); } };
        };
        all.insert(all.end(),
            { asAdmin("profile", RouteNames::adminProfile),
                asAdmin("profile_edit", RouteNames::adminProfileEdit),
                asAdmin("frame", RouteNames::adminDashboard), asAdmin("help", RouteNames::help),
                asAdmin("staff_form", RouteNames::agentCreate), asAdmin("employees", RouteNames::employees),
                asAdmin("assign_agent", RouteNames::assignAgent) });
        for (const SettingsTabRow& tab : settingsTabRows()) {
            all.push_back(asAdmin(tab.label, tab.routeName));
        }
        return all;
    }

    // Signed in with a session of the service's own, which lasts: the test's
    // clock stands still however long the machine takes.
    void signInAsAdmin() { signInAs(sampleAdmin, AppRole::admin); }

    void signInAs(const QString& mobileNumber, AppRole role)
    {
        if (!session.container.read(tenantControllerProvider)) {
            session.selectTenant(sampleRestaurant);
        }
        session.signIn(mobileNumber);
        shell.setUser(test::shellUser(role));
    }

    // Every screen of the route table: a delivery agent's under "/agent", an
    // admin's elsewhere, each over a record of the sample restaurant where its
    // path names one, or over the record that `own` names for it.
    std::vector<ScreenStep> routeSteps(const RouteParameters& own)
    {
        RouteParameters records {
            { u"tableId"_qs, u"81201c2c-e472-4b1a-9dbf-369b08d24443"_qs }, // T2, occupied
            { u"billId"_qs, u"80a1a0ec-4a2b-4304-b84a-e1fb3a3e9bd1"_qs },
            { u"orderId"_qs, u"e83c0d7b-f087-4ca2-a33e-071a5b1997f9"_qs }, // POS-000102, a delivery
            { u"agentId"_qs, u"3af15aa4-5f66-45a9-88c7-f8624e3b73a0"_qs },
            { u"adminId"_qs, u"b11c21ce-332a-4718-a0d2-f6d52b20b4e9"_qs },
            { u"receptionistId"_qs, u"b546b2a0-59e8-45a6-b68c-ffcddfaff1d2"_qs },
            { u"categoryId"_qs, u"bff834da-8dde-4f93-971f-28aa7decc134"_qs }, // Starters
            { u"itemId"_qs, u"f3bf0844-9d1f-46df-ad02-759cdc4dbc90"_qs }, // Paneer Tikka
        };
        records.insert(own);
        const QStringList entry { RouteNames::splash, RouteNames::login, RouteNames::otp };
        QStringList names = featureScreenRouteNames();
        names.sort();
        std::vector<ScreenStep> all;
        for (const QString& name : names) {
            const AppRoute* route = findAppRoute(name);
            if (entry.contains(name) || route == nullptr) {
                continue;
            }
            RouteParameters parameters;
            for (const QString& part : route->path.split(u'/')) {
                if (part.startsWith(u':')) {
                    parameters.insert(part.mid(1), records.value(part.mid(1)));
                }
            }
            const bool agent = route->path.startsWith(u"/agent/");
            stepNames_.push_back(name.toStdString());
            all.push_back({ stepNames_.back().c_str(),
                [this, agent] {
                    if (agent) {
                        signInAs(deliveryAgent, AppRole::deliveryAgent);
                    } else {
                        signInAsAdmin();
                    }
                },
                [this, name, parameters] {
                    router.go(name, parameters);
                    return buildFeatureScreen(shell, router.current());
                } });
        }
        return all;
    }

    // The paths of the requests logged from `first` on that the service took
    // as from nobody signed in.
    QStringList requestsWithoutSession(qsizetype first)
    {
        const QList<sandbox::SandboxRequest>& logged = session.sandbox.service().requestLog().entries();
        QStringList refused;
        for (qsizetype index = first; index < logged.size(); ++index) {
            if (session.sandbox.service().sessions().callerOf(logged.at(index)).staff == nullptr) {
                refused.append(logged.at(index).path);
            }
        }
        return refused;
    }

    std::deque<std::string> stepNames_; // the names routeSteps() hands out
    test::FakeClock clock;
    std::shared_ptr<test::FakeDialogs> dialogs = std::make_shared<test::FakeDialogs>();
    test::SessionFixture session { 0, std::nullopt,
        { dialogsProvider.overrideWithValue(dialogs),
            availableAppLanguagesProvider.overrideWith(
                [](Ref&) -> QCoro::Task<QList<AppLanguage>> { co_return builtInAppLanguages(); }),
            appSyncControllerProvider.overrideWith([] { return std::make_unique<QuietSyncController>(); }),
            activeTranslationsProvider.overrideWith(
                [](Ref& ref) { return ref.watch(test::testTextsProvider); }),
            // The language chosen is the selected one, for what the service is asked in it.
            selectedLocaleCodeProvider.overrideWith([](Ref& ref) {
                return Stream<QString>::of(ref.watch(test::testTextsProvider).localeCode());
            }) } };
    test::FakeShellServices shell { session.container, router };
    AppRouter router { test::guardOver(session.container) };
};

} // namespace
} // namespace dovrenta
