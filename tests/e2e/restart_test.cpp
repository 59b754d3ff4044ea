// A restart of the application, end to end: signed in through the real screens,
// closed, and started again on the same device (the same home folder and
// keyring) against the sandbox on port 443. The second start restores the
// restaurant and the session and pulls under both, without a new sign-in.
#include "core/database/local_database_provider.h"
#include "core/engine/method_channel.h"
#include "core/sync/app_sync_controller.h"
#include "features/tenant/application/tenant_branding.h"
#include "features/tenant/application/tenant_controller.h"
#include "run_task.h"
#include "running_application.h"
#include "shared/widgets/offline_status_banner.h"
#include "support/themed_test.h"
#include "sync_fixture.h"

#include <QTest>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using namespace std::chrono_literals;

const QString adminMobile = QStringLiteral("9847000002");
const QString adminHome = QStringLiteral("/admin/dashboard");

class RestartTest : public test::ThemedTest {
protected:
    RestartTest()
    {
        // The host's end of the branding channel: records the icons the window is given.
        brandingHost_.setMethodCallHandler(immediateHandler([this](const MethodCall& call) {
            icons.append(call.arguments);
            return MethodResult::success();
        }));
    }
    ~RestartTest() override
    {
        app.reset();
        session.sandbox.service().stop();
        QTest::qWait(100);
    }

    void start() { app.emplace(session, connectivity, channels_); }

    // The first run: the admin signs in through the screens; then the admin's pull.
    void signInAsAdminAndClose()
    {
        start();
        test::signInThroughTheScreens(*app, session, QStringLiteral("DOVR2026"), adminMobile);
        ASSERT_TRUE(app->reaches(adminHome));
        // The sign-in starts the role's pull at once, not at the next 90 s tick.
        ASSERT_TRUE(test::waitUntil([&] { return hasPulledOrders(); }, 5s));
        ASSERT_TRUE(test::waitUntil([&] { return !syncState().isSyncing(); }));
        app.reset();
        storedRestaurant = *stored("tenant_configuration");
        session.sandbox.service().requestLog().clear();
        icons.clear();
    }

    std::optional<QString> stored(const char* key) const { return session.secret(QString::fromLatin1(key)); }
    QList<sandbox::SandboxRequest> requests() { return session.sandbox.service().requestLog().entries(); }
    qsizetype count(const char* path) { return session.sandbox.requestsTo(QString::fromLatin1(path)).size(); }
    bool hasPulledOrders() { return count("/orders") > 0; }
    AppSyncState syncState() { return app->container().read(appSyncControllerProvider); }
    TenantConfiguration tenant() { return app->container().read(tenantControllerProvider).value(); }

    void expectEveryRequestUnderTheRestoredSession()
    {
        test::expectUnderSession(
            requests(), tenant().tenantToken(), stored("access_token").value_or(QString()));
    }

    std::shared_ptr<MethodChannelRegistry> channels_ = std::make_shared<MethodChannelRegistry>();
    MethodChannel brandingHost_ { channels_, TenantBranding::channelName, ChannelSide::Host };

    // Declared first: it outlives the application that sleeps on it.
    std::optional<test::FakeClock> clock;
    test::SessionFixture session { 443 };
    std::shared_ptr<test::FakeConnectivity> connectivity = std::make_shared<test::FakeConnectivity>();
    std::optional<test::RunningApplication> app;
    QVariantList icons;
    QString storedRestaurant;
};

class RestartWithSessionTest : public RestartTest, public testing::WithParamInterface<bool> { };

TEST_P(RestartWithSessionTest, RestoresTheRestaurantAndTheSessionAndPullsUnderBoth)
{
    const bool accessTokenExpired = GetParam();
    signInAsAdminAndClose();
    if (accessTokenExpired) {
        session.sandbox.service().sessions().expireAccessTokens();
    }
    // Started again a few minutes later, when every resource is due.
    clock.emplace(QDateTime::currentDateTimeUtc().addSecs(180));

    start();
    clock->advance(900ms);
    ASSERT_TRUE(app->reaches(adminHome));
    ASSERT_TRUE(app->user().has_value());
    EXPECT_EQ(app->user()->role, AppRole::admin);
    ASSERT_TRUE(test::waitUntil([&] { return hasPulledOrders() && !syncState().isSyncing(); }, 5s));
    EXPECT_FALSE(syncState().isOffline);

    // The restaurant's own bootstrap first, then one renewal of the session; no new code.
    const auto sent = requests();
    const auto firstNeedingTheRestaurant = std::find_if(
        sent.begin(), sent.end(), [](const auto& request) { return !test::isPublicRequest(request); });
    ASSERT_NE(firstNeedingTheRestaurant, sent.end());
    EXPECT_EQ(firstNeedingTheRestaurant->path, u"/api/v1/tenant/bootstrap");
    EXPECT_EQ(count("/auth/refresh"), 1);
    for (const char* signInStep :
        { "/tenants/resolve", "/auth/phone-check", "/auth/otp/start", "/auth/otp/verify" }) {
        EXPECT_EQ(count(signInStep), 0) << signInStep;
    }
    for (const char* pull : { "/dashboard/admin", "/orders", "/customers", "/expenses" }) {
        EXPECT_GT(count(pull), 0) << pull;
    }
    expectEveryRequestUnderTheRestoredSession();

    // The restaurant and the session are still stored, and the window shows the stored logo.
    EXPECT_EQ(stored("tenant_configuration"), storedRestaurant);
    EXPECT_TRUE(stored("refresh_token").has_value());
    ASSERT_FALSE(icons.isEmpty());
    EXPECT_EQ(icons.first(), TenantBranding::iconFile(tenant().id()));
}

INSTANTIATE_TEST_SUITE_P(AccessToken, RestartWithSessionTest, testing::Bool(),
    [](const testing::TestParamInfo<bool>& info) { return std::string(info.param ? "Expired" : "Valid"); });

TEST_F(RestartTest, WithTheServiceUnreachableTheLocalDataStandsOfflineAndThePullsResumeWhenItReturns)
{
    signInAsAdminAndClose();
    const QString accessToken = *stored("access_token");
    session.sandbox.service().setUnreachable(true);
    clock.emplace(QDateTime::currentDateTimeUtc());

    start();
    clock->advance(900ms);
    ASSERT_TRUE(app->reaches(adminHome));
    EXPECT_EQ(app->user()->role, AppRole::admin) << "the cached user stands while the service is away";
    // Offline at the first request that got no answer; the other pulls sent to the
    // absent service end too before it returns (a periodic pass leaves a resource
    // whose pull is still under way to that pull).
    ASSERT_TRUE(test::waitUntil([&] { return syncState().isOffline && !syncState().isSyncing(); }));
    EXPECT_TRUE(app->app()->offlineBanner()->notice()->isVisible());
    const auto database = app->container().read(localDatabaseProvider);
    EXPECT_GT(test::runTask(database->localOrders().select().count()), 0) << "the orders of the last pull";
    EXPECT_EQ(stored("access_token"), accessToken);
    EXPECT_TRUE(stored("refresh_token").has_value());
    EXPECT_EQ(stored("tenant_configuration"), storedRestaurant);

    // The service is back: the next periodic pass pulls under the restored session.
    session.sandbox.service().setUnreachable(false);
    session.sandbox.service().requestLog().clear();
    clock->advance(AppSyncController::timerInterval);
    ASSERT_TRUE(test::waitUntil([&] { return hasPulledOrders() && !syncState().isSyncing(); }));
    EXPECT_FALSE(syncState().isOffline);
    expectEveryRequestUnderTheRestoredSession();
}

} // namespace
} // namespace dovrenta
