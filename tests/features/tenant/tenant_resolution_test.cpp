// Tenant discovery against the sandbox on port 443: a tenant's API address may
// name no other port. The sandbox plays both the discovery service and the tenant.
#include "features/tenant/application/tenant_controller.h"

#include "core/config/app_config.h"
#include "core/database/local_database_provider.h"
#include "core/storage/secure_token_storage_provider.h"
#include "core/utils/format_error.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/auth_flow_controller.h"
#include "http_session_fixture.h"
#include "run_task.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using sandbox::ResponseOverride;
using sandbox::SandboxReply;
using test::runTask;

// The test framework builds a new fixture for each test, so no stored secret or tenant carries
// over through session_. Both helpers go through the container on every call, so tenant() shows
// the state as it is after the last task, not a copy taken earlier.
class TenantResolutionTest : public testing::Test {
protected:
    TenantController& controller() { return session_.container.read(tenantControllerProvider.notifier()); }
    TenantState tenant() { return session_.container.read(tenantControllerProvider); }

    test::SessionFixture session_ { 443, test::restaurantWithReceptionist() };
};

TEST_F(TenantResolutionTest, ResolveSendsTheIdUpperCasedWithTheInstallationAndStoresTheAnswer)
{
    // The typed text has blanks at both ends and lower-case letters. The request body below must
    // carry "HALVRI01", so trimming and upper-casing both happen before the lookup is sent.
    runTask(controller().resolve(QStringLiteral("  halvri01 ")));
    ASSERT_TRUE(tenant().has_value());
    EXPECT_TRUE(tenant()->isDemo());
    EXPECT_EQ(tenant()->apiBaseUrl(), QStringLiteral("https://localhost/api/v1"));
    EXPECT_EQ(AppConfig::apiBaseUrl(), QStringLiteral("https://localhost/api/v1"));
    // The stored text is compared with a new dump of the current state, so what is saved has to be
    // exactly what toJson() gives.
    EXPECT_EQ(session_.secret(QStringLiteral("tenant_configuration")),
        QString::fromStdString(tenant()->toJson().dump()));

    const auto lookups = session_.sandbox.requestsTo(QStringLiteral("/tenants/resolve"));
    ASSERT_EQ(lookups.size(), 1);
    const Json body = *lookups[0].json();
    // The id is not known in advance, so the test reads it back from storage. QUuid::fromString
    // gives a null UUID for text it cannot parse, which makes the next check a test of the format.
    const QString installation = *session_.secret(QStringLiteral("installation_id"));
    EXPECT_FALSE(QUuid::fromString(installation).isNull());
    // Comparing the whole body means that an added field fails the test as surely as a missing
    // one. The platform value ties this expectation to Linux.
    EXPECT_EQ(body,
        (Json { { "tenant_id", "HALVRI01" }, { "installation_id", installation.toStdString() },
            { "platform", "linux" } }));
    // At the first lookup there is neither a tenant nor a session, so both headers must be absent,
    // not just empty.
    EXPECT_EQ(lookups[0].header("X-Tenant-Token"), std::nullopt);
    EXPECT_EQ(lookups[0].header("Authorization"), std::nullopt);

    // A later lookup sends the same installation id.
    runTask(controller().resolve(QStringLiteral("DOVR2026")));
    EXPECT_EQ(tenant()->code(), QStringLiteral("DOVR2026"));
    // The request log keeps growing, so index 1 is the second lookup. A missing field would read
    // as "" and fail the comparison with the first installation id.
    EXPECT_EQ(session_.sandbox.requestsTo(QStringLiteral("/tenants/resolve"))[1].json()->value(
                  "installation_id", ""),
        installation.toStdString());
}

TEST_F(TenantResolutionTest, ARefusedLookupStoresNothing)
{
    EXPECT_THROW(runTask(controller().resolve(QStringLiteral("ZZZZ9999"))), HttpTransportError);
    // This refusal comes with status 200, so only the body tells that the lookup failed. The
    // service's own message "No." must not reach the user; the fixed text checked below takes its
    // place.
    session_.sandbox.service().setOverride(QStringLiteral("/api/v1/tenants/resolve"),
        ResponseOverride::answer(sandbox::failureReply(200, 310, QStringLiteral("No."))));
    try {
        runTask(controller().resolve(QStringLiteral("DOVR2026")));
        FAIL() << "a refused lookup was accepted";
    } catch (const FormatError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Restaurant ID is invalid or unavailable."));
    }
    // Checked after both kinds of failure: neither the unknown id nor the refused answer may leave
    // a tenant in memory or in storage.
    EXPECT_EQ(tenant(), std::nullopt);
    EXPECT_EQ(session_.secret(QStringLiteral("tenant_configuration")), std::nullopt);
}

TEST_F(TenantResolutionTest, RefreshFollowsTheServiceButKeepsTheTenantTokenAndItsExpiry)
{
    runTask(controller().resolve(QStringLiteral("DOVR2026")));
    // A copy is needed here, because refresh() replaces the state and the old token and expiry are
    // compared afterwards.
    const TenantConfiguration before = *tenant();

    // Starting from a configuration that was already accepted keeps the reply valid apart from the
    // edited fields. Of the three edits, the name must be taken over, while the token and the
    // expiry must be ignored.
    Json changed = before.toJson();
    changed["tenant"]["name"] = "Dovrenta Kitchen, Ernakulam";
    changed["tenant_token"] = "another-token";
    changed["expires_at"] = "2099-01-01T00:00:00Z";
    session_.sandbox.service().setOverride(
        QStringLiteral("/api/v1/tenant/bootstrap"), ResponseOverride::answer(sandbox::successReply(changed)));
    runTask(controller().refresh());
    EXPECT_EQ(tenant()->name(), QStringLiteral("Dovrenta Kitchen, Ernakulam"));
    EXPECT_EQ(tenant()->tenantToken(), before.tenantToken());
    EXPECT_EQ(tenant()->expiresAt(), before.expiresAt());
    EXPECT_EQ(session_.sandbox.requestsTo(QStringLiteral("/tenant/bootstrap"))[0].header("X-Tenant-Token"),
        before.tenantToken().toUtf8());

    // The previous reply is reused with only the address changed, so the address alone can cause
    // the refusal.
    changed["api_base_url"] = "https://evil.example.com/api/v1";
    session_.sandbox.service().setOverride(
        QStringLiteral("/api/v1/tenant/bootstrap"), ResponseOverride::answer(sandbox::successReply(changed)));
    try {
        runTask(controller().refresh());
        FAIL() << "a foreign address was accepted";
    } catch (const FormatError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Untrusted restaurant API address."));
    }
    // A reply with a refused address leaves the tenant from the last good refresh in place. A 403
    // from the same endpoint removes it, as the next test shows.
    EXPECT_EQ(tenant()->name(), QStringLiteral("Dovrenta Kitchen, Ernakulam"));

    // Offline: the stored configuration stays in use.
    session_.sandbox.service().stop();
    // With the service stopped, refresh() has to finish without throwing, since an exception here
    // would fail the test.
    runTask(controller().refresh());
    EXPECT_EQ(tenant()->id(), before.id());
}

TEST_F(TenantResolutionTest, ARefusedTenantIsForgottenWithItsSession)
{
    runTask(controller().resolve(QStringLiteral("DOVR2026")));
    // Signing in first gives the test a session to lose; without it, the missing access token
    // below would prove nothing.
    session_.signIn(QStringLiteral("9847000007"));
    session_.sandbox.service().setOverride(QStringLiteral("/api/v1/tenant/bootstrap"),
        ResponseOverride::answer(sandbox::failureReply(403, 211, QStringLiteral("Suspended."))));
    EXPECT_THROW(runTask(controller().refresh()), FormatError);
    EXPECT_EQ(tenant(), std::nullopt);
    EXPECT_EQ(session_.secret(QStringLiteral("tenant_configuration")), std::nullopt);
    EXPECT_EQ(session_.secret(QStringLiteral("access_token")), std::nullopt);
    // Forgetting the tenant has to clear the runtime address too, or later requests would still go
    // to the refused tenant. The installation id stays, because it belongs to the installation and
    // not to the restaurant.
    EXPECT_TRUE(AppConfig::runtimeApiBaseUrl().isEmpty());
    EXPECT_TRUE(session_.secret(QStringLiteral("installation_id")).has_value());
}

TEST_F(TenantResolutionTest, ChangingRestaurantWaitsForUnsyncedWork)
{
    runTask(controller().resolve(QStringLiteral("DOVR2026")));
    const auto database = session_.container.read(localDatabaseProvider);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString refusal = QStringLiteral("Sync or resolve saved drafts before changing restaurants.");

    // Only the queue holds a row at this point, so the refusal comes from the queued write and not
    // from a draft.
    runTask(database->queuedApiActions().insert(QueuedApiActionsCompanion::insert(QStringLiteral("q-1"),
        QStringLiteral("POST"), QStringLiteral("/expenses"), QStringLiteral("{}"), now)));
    try {
        runTask(controller().changeRestaurant());
        FAIL() << "a queued write was left behind";
    } catch (const FormatError& error) {
        EXPECT_EQ(error.message(), refusal);
    }
    // The queue is emptied before the draft goes in, so that the second refusal can only come from
    // the draft.
    runTask(database->queuedApiActions().deleteAll());
    runTask(database->localPosDrafts().insert(LocalPosDraftsCompanion::insert(QStringLiteral("d-1"),
        QStringLiteral("Table 4"), QStringLiteral("dine_in"), QStringLiteral("[]"), now, now)));
    EXPECT_THROW(runTask(controller().changeRestaurant()), FormatError);
    EXPECT_TRUE(tenant().has_value());

    runTask(database->localPosDrafts().deleteAll());
    // With both tables empty the change goes through. The id is read beforehand to show that it
    // outlives the tenant.
    const QString installation = *session_.secret(QStringLiteral("installation_id"));
    runTask(controller().changeRestaurant());
    EXPECT_EQ(tenant(), std::nullopt);
    EXPECT_EQ(session_.secret(QStringLiteral("installation_id")), installation);
}

TEST_F(TenantResolutionTest, SigningInAndRestartingWithoutTheService)
{
    runTask(controller().resolve(QStringLiteral("DOVR2026")));
    auto& flow = session_.container.read(authFlowProvider.notifier());
    // The typed number has a country prefix and blanks; both requests must carry only
    // "9876543210".
    ASSERT_TRUE(runTask(flow.startLogin(QStringLiteral("+91 98765 43210"))).has_value());
    EXPECT_EQ(session_.sandbox.requestsTo(QStringLiteral("/auth/phone-check"))[0].json()->value(
                  "mobile_number", ""),
        "9876543210");
    EXPECT_EQ(
        session_.sandbox.requestsTo(QStringLiteral("/auth/otp/start"))[0].json()->value("mobile_number", ""),
        "9876543210");
    // The sandbox hands out the code it issued for the normalised number. The assertion on
    // startLogin() above stops the test before this dereference if the login did not start.
    const QString code = *session_.sandbox.service().sessions().lastOtpCode(QStringLiteral("9876543210"));
    ASSERT_TRUE(runTask(flow.verifyOtp(code)));
    EXPECT_TRUE(session_.secret(QStringLiteral("access_token")).has_value());
    // The cached user is checked here because the restart below must show the same name with no
    // service to ask.
    EXPECT_TRUE(session_.cachedUserText()->contains(QStringLiteral("Lakshmi Iyer")));

    // The next start of the application finds the service unreachable.
    session_.sandbox.service().stop();
    // The restarted container is separate from session_.container, so all reads below go through
    // it. The tenant is restored first and the session after it.
    std::unique_ptr<ProviderContainer> restarted = session_.restart();
    runTask(restarted->read(tenantControllerProvider.notifier()).hydrate());
    ASSERT_TRUE(restarted->read(tenantControllerProvider).has_value());
    runTask(restarted->read(authControllerProvider.notifier()).hydrateSession());
    const std::optional<AppUser> user = restarted->read(authControllerProvider);
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->name, QStringLiteral("Lakshmi Iyer"));
}

} // namespace
} // namespace dovrenta
