#include "app/container_shell_services.h"
#include "core/api/api_messages.h"
#include "core/api/auth_invalidation_notifier.h"
#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"
#include "features/auth/application/auth_controller.h"
#include "features/payments/data/payment_settings_repository.h"
#include "features/pos/data/pos_repository.h"
#include "features/printing/presentation/qt_print_backend.h"
#include "run_task.h"
#include "shared/router/app_router_provider.h"
#include "shared/widgets/app_page.h"
#include "support/fake_dialogs.h"
#include "support/fake_shell_services.h"
#include "sync_fixture.h"

#include <QApplication>
#include <QToolButton>

#include <map>
#include <string>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

// The signed-in user in the test's hands; signing out only clears it.
class TestAuthController : public AuthController {
public:
    void signIn(AppUser user) { publishSignedInUser(std::move(user)); }
    void clear() { setState(std::nullopt); }
};

class AppShellWiringTest : public ::testing::Test {
protected:
    TestAuthController& auth()
    {
        return static_cast<TestAuthController&>(container.read(authControllerProvider.notifier()));
    }

    std::shared_ptr<test::FakeDialogs> dialogs = std::make_shared<test::FakeDialogs>();
    ProviderContainer container { { authControllerProvider.overrideWith(
                                        [] { return std::make_unique<TestAuthController>(); }),
        dialogsProvider.overrideWithValue(dialogs) } };
};

TEST_F(AppShellWiringTest, TheRoutersGuardFollowsTheSessionController)
{
    AppRouter& router = *container.read(appRouterProvider);
    EXPECT_EQ(container.read(appRouterProvider).get(), &router) << "one router for the run";
    EXPECT_EQ(router.current().routeName(), u"splash");

    router.go(RouteNames::otp, {}, { { u"phone"_qs, u"9876543210"_qs } });
    auth().signIn(test::shellUser(AppRole::admin));
    EXPECT_EQ(router.current().location.path, u"/admin/pos") << "sign-in leaves the code page for home";

    router.go(RouteNames::kitchen);
    auth().clear();
    EXPECT_EQ(router.current().routeName(), u"login") << "sign-out lands on the sign-in page";
}

TEST_F(AppShellWiringTest, SigningOutWithUnsyncedWorkAsksFirstAndCancelKeepsTheSession)
{
    AppRouter& router = *container.read(appRouterProvider);
    ContainerShellServices shell(container, router);
    auth().signIn(test::shellUser(AppRole::admin));
    router.go(RouteNames::kitchen);
    const auto database = container.read(localDatabaseProvider);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    test::runTask(database->queuedApiActions().insert(
        QueuedApiActionsCompanion::insert(u"q-1"_qs, u"POST"_qs, u"/expenses"_qs, u"{}"_qs, now)));
    test::runTask(database->localPosDrafts().insert(
        LocalPosDraftsCompanion::insert(u"d-1"_qs, u"Table 4"_qs, u"dine_in"_qs, u"[]"_qs, now, now)));

    QWidget window;
    window.show();
    dialogs->confirmAnswers = { false };
    shell.requestSignOut(&window);
    ASSERT_TRUE(test::waitUntil([&] { return !dialogs->confirmations.isEmpty(); }));
    EXPECT_EQ(dialogs->confirmations[0].title, u"Sign out?");
    EXPECT_TRUE(
        dialogs->confirmations[0].message.startsWith(u"2 changes have not reached the restaurant yet."));
    QCoreApplication::processEvents();
    EXPECT_TRUE(container.read(authControllerProvider));
    EXPECT_EQ(router.current().routeName(), u"kitchen");
    EXPECT_EQ(test::runTask(database->queuedApiActions().select().count()), 1);
}

TEST_F(AppShellWiringTest, AnEndedSessionShowsTheSignInPage)
{
    AppRouter& router = *container.read(appRouterProvider);
    ContainerShellServices shell(container, router);
    auth().signIn(test::shellUser(AppRole::waiter));
    router.go(RouteNames::tables);
    container.read(authInvalidationProvider.notifier()).markInvalid();
    EXPECT_EQ(router.current().routeName(), u"login");
    ASSERT_TRUE(test::waitUntil([&] { return !container.read(authControllerProvider); }));
}

TEST(AppShellRefreshTest, TheFramesRefreshLoadsThePosFiguresThePaymentSettingsAndThePrintersAgain)
{
    std::map<std::string, int> loads;
    ProviderContainer container { {
        dialogsProvider.overrideWithValue(std::make_shared<test::FakeDialogs>()),
        posBootstrapProvider.overrideWith([&loads](Ref&) -> QCoro::Task<PosBootstrap> {
            ++loads["bootstrap"];
            co_return PosBootstrap {};
        }),
        posDailyReportProvider.overrideWith([&loads](Ref&) -> QCoro::Task<PosDailyReport> {
            ++loads["daily figures"];
            co_return PosDailyReport {};
        }),
        paymentSettingsProvider.overrideWith([&loads](Ref&) -> QCoro::Task<PaymentSettings> {
            ++loads["payment settings"];
            co_return PaymentSettings {};
        }),
        availablePrintersProvider.overrideWith([&loads](Ref&) -> QCoro::Task<QList<PrinterInfo>> {
            ++loads["printers"];
            co_return QList<PrinterInfo> {};
        }),
    } };
    AppRouter& router = *container.read(appRouterProvider);
    ContainerShellServices shell(container, router);
    const auto readAll = [&] {
        container.read(posBootstrapProvider);
        container.read(posDailyReportProvider);
        container.read(paymentSettingsProvider);
        container.read(availablePrintersProvider);
    };
    readAll();
    test::runTask(shell.refreshAppData());
    readAll();
    EXPECT_EQ(loads,
        (std::map<std::string, int> {
            { "bootstrap", 2 }, { "daily figures", 2 }, { "payment settings", 2 }, { "printers", 2 } }));
}

TEST(AppShellRefreshTest, WithTheServiceDownTheFramesRefreshSaysWhyItCouldNotRefresh)
{
    test::SyncFixture f({ dialogsProvider.overrideWithValue(std::make_shared<test::FakeDialogs>()) });
    f.signIn(u"9847000002"_qs); // an admin
    ProviderContainer& container = f.session.container;
    AppRouter& router = *container.read(appRouterProvider);
    ContainerShellServices shell(container, router);
    f.settle([&] {
        const AppSyncState state = f.syncState();
        return state.resource(SyncResource::orders).hasSyncedOnce && !state.isSyncing();
    });
    router.go(RouteNames::kitchen);
    AppPageOptions options { .title = u"Kitchen"_qs };
    options.onRefresh = []() -> QCoro::Task<> { co_return; };
    AppPage page(shell, router.current(), std::move(options));
    page.resize(1280, 720);
    page.show();
    // What the frame itself says at the end of a refresh.
    const auto frameSaid = [&f]() -> std::optional<QString> {
        for (const auto& [kind, message] : f.session.feedback.shown) {
            if (message == u"App data refreshed." || message.startsWith(u"Could not refresh.")) {
                return message;
            }
        }
        return std::nullopt;
    };

    f.takeServiceDown();
    ASSERT_TRUE(page.refreshButton());
    page.refreshButton()->click();
    f.settle([&] { return frameSaid().has_value() && page.refreshButton()->isVisible(); });
    EXPECT_EQ(frameSaid(), u"Could not refresh. "_qs + api_messages::couldNotConnect());
    EXPECT_TRUE(f.syncState().isOffline);

    // Back, the same refresh says that it refreshed.
    f.bringServiceBack();
    f.session.feedback.shown.clear();
    page.refreshButton()->click();
    f.settle([&] { return frameSaid().has_value() && page.refreshButton()->isVisible(); });
    EXPECT_EQ(frameSaid(), u"App data refreshed."_qs);
}

} // namespace
} // namespace dovrenta
