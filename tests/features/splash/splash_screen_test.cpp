// The start-up procedure on a fake clock, against the sandbox service in-process,
// which plays the tenant on port 443 (the only port a tenant's API address may name).
#include "features/splash/presentation/splash_screen.h"

#include "core/api/api_diagnostics_logger.h"
#include "features/auth/application/auth_controller.h"
#include "features/tenant/application/tenant_controller.h"
#include "run_task.h"
#include "shared/router/app_router_provider.h"
#include "shared/router/app_routes.h"
#include "shared/theme/app_theme.h"
#include "support/fake_shell_services.h"
#include "support/themed_test.h"
#include "sync_fixture.h"
#include "widget_snapshot.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using namespace std::chrono_literals;

// This number must belong to the receptionist in the restaurant that the session fixture is built
// with, or storeSession() could not sign in with it.
const QString receptionistMobile = QStringLiteral("9876543210");

// Each test builds a new fixture, prepares storage and connectivity, calls start(), and then moves
// the fake clock by hand. Results that arrive through the event loop are awaited with waitUntil,
// while time limits pass only through clock.advance.
class SplashScreenTest : public test::ThemedTest {
protected:
    SplashScreenTest()
    {
        session.sandbox.service().sessions().setAccessTokenLifetime(std::chrono::hours(24 * 365));
    }
    // Requests still under way (the sync controller's pulls, a restore that
    // was given up) end while the container and the clients still live.
    ~SplashScreenTest() override
    {
        // The destructor body runs before the members are destroyed. Stopping the service first
        // and then spinning the event loop lets late replies reach objects that still exist.
        session.sandbox.service().stop();
        QTest::qWait(100);
    }

    // A restaurant and a session stored on the device, as a previous run left them.
    void storeSession(const QString& mobileNumber)
    {
        const TenantConfiguration configuration = session.selectTenant(QStringLiteral("DOVR2026"));
        test::runTask(session.secrets->write(
            QStringLiteral("tenant_configuration"), QString::fromStdString(configuration.toJson().dump())));
        session.signIn(mobileNumber);
        // Only the tenant state held in memory is dropped. The configuration written above stays
        // in the secret store, so the splash screen has to load it from there, as after a restart.
        session.container.read(tenantControllerProvider.notifier()).setState(std::nullopt);
    }

    // The caller owns the screen. Call this before advancing the clock, because the start delay is
    // measured on a screen that already exists.
    std::unique_ptr<SplashScreen> start()
    {
        AppTheme::light().apply(*qApp);
        auto screen = std::make_unique<SplashScreen>(shell);
        screen->resize(1280, 720);
        screen->show();
        return screen;
    }

    // A location without a name gives an empty string, which also counts as "not splash" in a
    // wait, so check the exact name afterwards.
    QString routeName() const { return router.current().routeName().value_or(QString()); }
    std::optional<AppUser> user() { return session.container.read(authControllerProvider); }

    // The order of these members matters: session takes connectivity in its initialiser, router is
    // read from the session's container, and shell refers to both. Destruction runs the other way
    // round, so shell goes first and clock last.
    test::FakeClock clock;
    // Kept under its concrete type so that a test can change the results while the container sees
    // only the Connectivity interface.
    std::shared_ptr<test::FakeConnectivity> connectivity = std::make_shared<test::FakeConnectivity>();
    test::SessionFixture session { 443, test::restaurantWithReceptionist(),
        { connectivityProvider.overrideWithValue(std::static_pointer_cast<Connectivity>(connectivity)) } };
    AppRouter& router = *session.container.read(appRouterProvider);
    test::FakeShellServices shell { session.container, router };
};

TEST(SplashStartRoutes, TheRoleAloneChoosesTheStartRoute)
{
    // A role missing from this table goes unchecked, so add a row along with a new role.
    const std::pair<AppRole, const char*> routes[] = {
        { AppRole::superAdmin, "adminDashboard" },
        { AppRole::admin, "adminDashboard" },
        { AppRole::manager, "adminOrders" },
        { AppRole::receptionist, "adminOrders" },
        { AppRole::waiter, "adminOrders" },
        { AppRole::tableRunner, "adminOrders" },
        { AppRole::chef, "adminOrders" },
        { AppRole::cleaner, "adminOrders" },
        { AppRole::deliveryAgent, "deliveryDashboard" },
    };
    for (const auto& [role, route] : routes) {
        EXPECT_EQ(roleStartRouteName(role), QString::fromLatin1(route)) << appRoleSlug(role).toStdString();
    }
}

TEST_F(SplashScreenTest, WithoutAStoredRestaurantSignInFollowsAfterTheDelay)
{
    auto screen = start();
    EXPECT_FALSE(test::saveWidgetPng(screen.get(), QStringLiteral("splash_waiting_1280")).isEmpty());
    // Tests the edge of the delay: at startDelay minus 1 ms the screen must still wait, and the
    // last millisecond releases it. Processing events first gives a navigation queued too early
    // the chance to show up.
    clock.advance(SplashScreen::startDelay - 1ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(routeName(), u"splash");
    EXPECT_TRUE(screen->isBusy());

    clock.advance(1ms);
    ASSERT_TRUE(test::waitUntil([&] { return routeName() == u"login"; }));
    EXPECT_TRUE(session.sandbox.service().requestLog().isEmpty())
        << "no tenant refresh and no session restore";
}

TEST_F(SplashScreenTest, AStoredSessionOpensTheRolesStartScreen)
{
    storeSession(receptionistMobile);
    auto screen = start();
    clock.advance(SplashScreen::startDelay);
    // Waiting for any route but splash makes a wrong destination fail in the next check with its
    // name, instead of as a timeout.
    ASSERT_TRUE(test::waitUntil([&] { return routeName() != u"splash"; }));
    EXPECT_EQ(routeName(), u"adminOrders");
    EXPECT_EQ(user()->name, u"Lakshmi Iyer");
    EXPECT_EQ(session.sandbox.requestsTo(QStringLiteral("/tenant/bootstrap")).size(), 1);
}

TEST_F(SplashScreenTest, AHangingSessionRestoreEndsOnSignInAndIsLogged)
{
    storeSession(receptionistMobile);
    // Set after storeSession(), so that the sign-in there runs against the normal service and only
    // the restore hangs.
    session.sandbox.service().setOverride(
        QStringLiteral("/api/v1/auth/refresh"), sandbox::ResponseOverride::hang());
    auto screen = start();
    clock.advance(SplashScreen::startDelay);
    // The restore must be under way before the clock moves again, otherwise the limit would be
    // counted from the wrong moment.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !session.sandbox.requestsTo(QStringLiteral("/auth/refresh")).isEmpty(); }));

    clock.advance(SplashScreen::sessionRestoreLimit - 1ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(routeName(), u"splash");
    clock.advance(1ms);
    ASSERT_TRUE(test::waitUntil([&] { return routeName() == u"login"; }));
    EXPECT_EQ(user(), std::nullopt);
    EXPECT_EQ(session.secret(QStringLiteral("access_token")), std::nullopt) << "the session is cleared";

    ApiDiagnosticsLogger::flush();
    QFile log(ApiDiagnosticsLogger::logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    std::vector<Json> events;
    // Splitting leaves an empty piece after a final newline, which is skipped. Only entries with a
    // "context" object are kept, so plain log lines don't affect the count.
    for (const QByteArray& line : log.readAll().split('\n')) {
        if (!line.isEmpty() && Json::parse(line.toStdString()).contains("context")) {
            events.push_back(Json::parse(line.toStdString()));
        }
    }
    // An assertion rather than an expectation, because the lines below index the first event.
    ASSERT_EQ(events.size(), 1u) << "the clearing succeeded: nothing more is logged";
    EXPECT_EQ(events[0].value("message", ""), "Splash session restoration failed");
    EXPECT_EQ(events[0]["context"].value("error", ""), "The operation did not finish in time.");
    EXPECT_TRUE(events[0]["context"].contains("stack_trace"));
}

TEST_F(SplashScreenTest, OfflineWithoutLocalDataShowsTheNoticeUntilTryAgainFindsTheNetwork)
{
    storeSession(receptionistMobile);
    connectivity->results = { ConnectivityKind::none };
    auto screen = start();
    clock.advance(SplashScreen::startDelay);
    ASSERT_TRUE(test::waitUntil([&] { return screen->showsOfflineNotice(); }));
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(routeName(), u"splash");
    auto* tryAgain = screen->findChild<QPushButton*>(QStringLiteral("splashTryAgain"));
    ASSERT_TRUE(tryAgain->isVisible());
    EXPECT_EQ(tryAgain->text(), u"Try again");
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("splashProgress"))->isVisible());
    EXPECT_FALSE(test::saveWidgetPng(screen.get(), QStringLiteral("splash_offline_1280")).isEmpty());
    AppTheme::dark().apply(*qApp);
    // The dark theme and the narrower size serve the second snapshot, and the short wait lets the
    // new layout settle. The same screen is then used for the retries.
    screen->resize(899, 640);
    QTest::qWait(50);
    EXPECT_FALSE(test::saveWidgetPng(screen.get(), QStringLiteral("splash_offline_899")).isEmpty());

    // Still offline: the notice comes back, at once and without the delay.
    tryAgain->click();
    // Checked with no event processing in between: the click itself must hide the notice and set
    // the busy state.
    EXPECT_TRUE(screen->isBusy());
    EXPECT_FALSE(screen->showsOfflineNotice());
    // The clock isn't advanced from here on, so a retry that waited for the start delay again
    // would time out.
    ASSERT_TRUE(test::waitUntil([&] { return screen->showsOfflineNotice(); }));

    connectivity->results = { ConnectivityKind::wifi };
    tryAgain->click();
    ASSERT_TRUE(test::waitUntil([&] { return routeName() == u"adminOrders"; }));
}

} // namespace
} // namespace dovrenta
