#include "app/container_shell_services.h"
#include "core/api/api_client_provider.h"
#include "core/api/api_messages.h"
#include "core/api/app_api_exception.h"
#include "core/api/auth_invalidation_notifier.h"
#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"
#include "core/localization/app_localization_providers.h"
#include "core/sync/app_sync_controller.h"
#include "features/auth/application/auth_controller.h"
#include "features/catalogue/data/catalogue_repository.h"
#include "features/payments/data/payment_settings_repository.h"
#include "features/pos/data/pos_repository.h"
#include "features/printing/presentation/qt_print_backend.h"
#include "run_task.h"
#include "shared/router/app_router_provider.h"
#include "shared/widgets/app_page.h"
#include "shared/widgets/offline_status_banner.h"
#include "support/fake_dialogs.h"
#include "support/fake_shell_services.h"
#include "support/queued_writes.h"
#include "sync_fixture.h"
#include "widget_snapshot.h"

#include <QApplication>
#include <QTest>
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

// Changes that the restaurant refused are never sent: a sign-out counts them
// as refused, apart from the changes that go after the next sign-in.
TEST_F(AppShellWiringTest, SigningOutCountsRefusedChangesAsRefusedNotAsWaiting)
{
    AppRouter& router = *container.read(appRouterProvider);
    ContainerShellServices shell(container, router);
    const AppUser anil = test::shellUser(AppRole::deliveryAgent);
    auth().signIn(anil);
    const auto database = container.read(localDatabaseProvider);
    const QueueOwner owner { anil.id, anil.name };
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto store = [&](const char* id, bool refused) {
        test::storeQueuedWrite(*database,
            { QString::fromLatin1(id), u"POST"_qs, u"/orders/o-1/delivered"_qs, now, owner, refused,
                refused ? u"This order has been given to another agent."_qs : QString() });
    };
    const QString refusedTwo = u"2 changes were refused by the restaurant and are never sent. They stay on "
                               u"this device until they are discarded."_qs;
    const struct {
        const char* case_;
        std::function<void()> queue;
        QString message;
    } cases[] = {
        { "two refused",
            [&] {
                store("r-1", true);
                store("r-2", true);
            },
            refusedTwo },
        { "one waiting besides", [&] { store("w-1", false); },
            u"1 change has not reached the restaurant yet. It stays saved on this device and is sent after "
            u"the next sign-in to this restaurant.\n"_qs
                + refusedTwo },
    };
    QWidget window;
    window.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.case_);
        c.queue();
        dialogs->confirmations.clear();
        dialogs->confirmAnswers = { false };
        shell.requestSignOut(&window);
        ASSERT_TRUE(test::waitUntil([&] { return !dialogs->confirmations.isEmpty(); }));
        EXPECT_EQ(dialogs->confirmations[0].message, c.message);
    }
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
    test::runTask(shell.refreshAppData([]() -> QCoro::Task<> { co_return; }));
    readAll();
    EXPECT_EQ(loads,
        (std::map<std::string, int> {
            { "bootstrap", 2 }, { "daily figures", 2 }, { "payment settings", 2 }, { "printers", 2 } }));
}

// An admin signed in against the sandbox, with the application's shell
// services, once the start's pulls have ended.
class SignedInShellTest : public ::testing::Test {
protected:
    SignedInShellTest()
    {
        f.signIn(u"9847000002"_qs); // an admin
        f.settle([this] {
            const AppSyncState state = f.syncState();
            return state.resource(SyncResource::orders).hasSyncedOnce && !state.isSyncing();
        });
    }

    test::SyncFixture f { { dialogsProvider.overrideWithValue(std::make_shared<test::FakeDialogs>()) } };
    ProviderContainer& container = f.session.container;
    AppRouter& router = *container.read(appRouterProvider);
    ContainerShellServices shell { container, router };
};

TEST_F(SignedInShellTest, WithTheServiceDownTheFramesRefreshSaysWhyItCouldNotRefresh)
{
    router.go(RouteNames::kitchen);
    AppPageOptions options { .title = u"Kitchen"_qs };
    options.onRefresh = []() -> QCoro::Task<> { co_return; };
    AppPage page(shell, router.current(), std::move(options));
    page.resize(1280, 720);
    page.show();
    // What the frame itself says at the end of a refresh.
    const auto frameSaid = [this]() -> std::optional<QString> {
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

// A page whose own refresh pulls again: the frame says "refreshed" only when
// that pull arrived too, and says once that it could not refresh when it did not.
TEST_F(SignedInShellTest, APagesOwnPullThatFailsEndsTheRefreshWithOneFailure)
{
    sandbox::SandboxService& service = f.session.sandbox.service();
    const auto pullOrders = [this]() -> QCoro::Task<> {
        auto pulling
            = container.read(appSyncControllerProvider.notifier()).syncResource(SyncResource::orders);
        co_await std::move(pulling);
    };
    const auto pullCatalogue = [this]() -> QCoro::Task<> {
        auto pulling = container.read(catalogueRepositoryProvider)->syncCatalogue();
        co_await std::move(pulling);
    };
    const struct {
        const char* name;
        QString path;
        sandbox::ResponseOverride failure;
        std::function<QCoro::Task<>()> pull;
    } cases[] = {
        { "orders refused", u"/api/v1/orders"_qs,
            sandbox::ResponseOverride::answer(sandbox::SandboxReply::empty(500)), pullOrders },
        { "orders unanswered", u"/api/v1/orders"_qs, sandbox::ResponseOverride::closeConnection(),
            pullOrders },
        { "catalogue unanswered", u"/api/v1/catalog/categories"_qs,
            sandbox::ResponseOverride::closeConnection(), pullCatalogue },
    };
    std::function<QCoro::Task<>()> ownRefresh;
    router.go(RouteNames::adminOrders);
    AppPageOptions options { .title = u"Orders"_qs };
    options.onRefresh = [&ownRefresh] { return ownRefresh(); };
    AppPage page(shell, router.current(), std::move(options));
    page.resize(1280, 720);
    page.show();
    // What the frame itself says at the end of a refresh.
    const auto frameSaid = [this] {
        QStringList said;
        for (const auto& [kind, message] : f.session.feedback.shown) {
            if (message == u"App data refreshed." || message.startsWith(u"Could not refresh.")) {
                said.append(message);
            }
        }
        return said;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.session.feedback.shown.clear();
        // The app data pulls arrive; only the page's own pull fails.
        ownRefresh = [&service, &c]() -> QCoro::Task<> {
            service.setOverride(c.path, c.failure);
            auto pulling = c.pull();
            co_await std::move(pulling);
        };
        page.refreshButton()->click();
        f.settle([&] { return !frameSaid().isEmpty() && page.refreshButton()->isVisible(); });
        ASSERT_EQ(frameSaid().size(), 1) << frameSaid().join(u" | ").toStdString();
        EXPECT_TRUE(frameSaid().constFirst().startsWith(u"Could not refresh."))
            << frameSaid().constFirst().toStdString();
        service.clearOverrides();
    }

    // Everything arrives: the frame says so.
    f.session.feedback.shown.clear();
    ownRefresh = pullCatalogue;
    page.refreshButton()->click();
    f.settle([&] { return !frameSaid().isEmpty() && page.refreshButton()->isVisible(); });
    EXPECT_EQ(frameSaid(), QStringList { u"App data refreshed."_qs });
}

// The offline notice over a page shows at the first request of a screen that
// gets no answer, and goes with the next answer; pictured in Hindi and Tamil
// in a narrow and a wide window.
TEST_F(SignedInShellTest, TheOfflineNoticeShowsAtTheFirstRequestWithoutAnAnswer)
{
    const auto ask = [this] {
        const DataParser<Json> unchanged = [](const Json& data) { return data; };
        auto asking = container.read(apiClientProvider)->get<Json>(u"/customers"_qs, unchanged);
        try {
            test::runTask(std::move(asking));
        } catch (const AppApiException&) { }
    };
    router.go(RouteNames::customers);
    auto* page = new AppPage(shell, router.current(), { .title = u"Customers"_qs });
    OfflineStatusBanner banner(page, shell.actions(), container.read(dialogsProvider));
    QObject::connect(&shell, &OfflineSync::statusChanged, &banner, [&] { banner.setStatus(shell.status()); });
    banner.setStatus(shell.status());
    banner.resize(1280, 720);
    banner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&banner));
    ASSERT_FALSE(banner.notice()->isVisible());

    f.takeServiceDown();
    for (const char* language : { "hi", "ta" }) {
        test::runTask(
            container.read(appTranslationRepositoryProvider)->selectLocale(QString::fromLatin1(language)));
        banner.setTexts(AppTranslations(QString::fromLatin1(language)));
        for (const int width : { 900, 1920 }) {
            const QString name = u"offline_notice_%1_%2"_qs.arg(QString::fromLatin1(language)).arg(width);
            SCOPED_TRACE(name.toStdString());
            banner.resize(width, 720);
            ask();
            EXPECT_TRUE(banner.notice()->isVisible());
            QTest::qWait(100);
            EXPECT_FALSE(test::saveWidgetPng(&banner, name).isEmpty());
        }
    }

    f.bringServiceBack();
    ask();
    // The live channel went down with the service: its notice stays until it has subscribed again.
    f.clock.advance(std::chrono::seconds(2));
    EXPECT_TRUE(test::waitUntil([&] { return !banner.notice()->isVisible(); }));
}

} // namespace
} // namespace dovrenta
