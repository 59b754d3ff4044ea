/*
 * Plants tenant records in secure storage and checks what hydrate() makes of them, then checks
 * that badly formed restaurant IDs are turned down. A hydrate test writes text through the storage
 * provider, runs the controller and compares three places that must agree: the provider's state,
 * the stored secret and the runtime address in AppConfig. That address is static and not held by
 * the fixture, so the table test resets it before each case. The fake clock supplies the time from
 * which expiry dates are counted.
 */
#include "features/tenant/application/tenant_controller.h"

#include "core/config/app_config.h"
#include "core/storage/secure_token_storage_provider.h"
#include "core/utils/format_error.h"
#include "fake_clock.h"
#include "http_session_fixture.h"
#include "run_task.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::runTask;

// With the default id and a later expiry this record passes the checks, so a caller can spoil one
// property at a time. Qt::ISODate writes whole seconds, so any fraction of a second in expiresAt
// is lost.
Json storedRecord(const QDateTime& expiresAt, const char* id = "f2e9c132-ad33-4cba-a4c2-b2fbe178f55b")
{
    return Json {
        { "tenant",
            { { "id", id }, { "code", "DOVR2026" }, { "name", "Dovrenta Kitchen, Kochi" },
                { "is_demo", false }, { "demo_roles", Json::array() } } },
        { "tenant_token", "tenant-token" },
        { "api_base_url", "https://localhost/api/v1" },
        { "expires_at", expiresAt.toString(Qt::ISODate).toStdString() },
        { "branding", { { "logo_url", nullptr } } },
    };
}

class TenantStateTest : public testing::Test {
protected:
    TenantController& controller() { return session_.container.read(tenantControllerProvider.notifier()); }
    void store(const QString& text)
    {
        runTask(session_.container.read(secureTokenStorageProvider)->saveTenantConfiguration(text));
    }

    // Declared before session_, so the clock is in place when the session is built and is
    // destroyed after it.
    test::FakeClock clock_;
    test::SessionFixture session_;
};

TEST_F(TenantStateTest, HydrateRestoresAValidConfigurationAndDeletesAnythingElse)
{
    const QDateTime now = clock_.now();
    struct Case {
        const char* name;
        QString stored;
        bool restored;
    };
    const auto text = [](const Json& json) { return QString::fromStdString(json.dump()); };
    // The expiry is an exclusive limit: a record that expires at this very moment is already
    // refused, while one with 3600 seconds left is restored.
    const Case cases[] = {
        { "valid for an hour", text(storedRecord(now.addSecs(3600))), true },
        { "expired a second ago", text(storedRecord(now.addSecs(-1))), false },
        { "expiring now", text(storedRecord(now)), false },
        { "not JSON", QStringLiteral("{tenant"), false },
        { "a list", QStringLiteral("[]"), false },
        { "failing the checks", text(storedRecord(now.addSecs(3600), "not-a-uuid")), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppConfig::clearRuntimeApiBaseUrl();
        // Clears what the previous case may have restored. It runs before the listener is added,
        // so this reset is not recorded as a change.
        controller().setState(std::nullopt);
        store(c.stored);
        std::optional<QString> addressSeenByWatchers;
        // Notes the address at the moment the state changes. For a restored record it must already
        // be the tenant's, so hydrate() has to set the address before it publishes the state;
        // otherwise a watcher could send requests to the old one.
        auto subscription = session_.container.listen(tenantControllerProvider,
            [&](const TenantState&, const TenantState&) { addressSeenByWatchers = AppConfig::apiBaseUrl(); });

        runTask(controller().hydrate());
        const TenantState state = session_.container.read(tenantControllerProvider);
        EXPECT_EQ(state.has_value(), c.restored);
        if (c.restored) {
            EXPECT_EQ(state->code(), QStringLiteral("DOVR2026"));
            EXPECT_EQ(addressSeenByWatchers, QStringLiteral("https://localhost/api/v1"));
            EXPECT_EQ(session_.secret(QStringLiteral("tenant_configuration")), c.stored);
        } else {
            EXPECT_EQ(session_.secret(QStringLiteral("tenant_configuration")), std::nullopt);
            EXPECT_TRUE(AppConfig::runtimeApiBaseUrl().isEmpty());
        }
    }
}

TEST_F(TenantStateTest, NothingStoredLeavesTheStateEmpty)
{
    runTask(controller().hydrate());
    EXPECT_EQ(session_.container.read(tenantControllerProvider), std::nullopt);
}

TEST_F(TenantStateTest, ARestaurantIdMustBeEightLettersOrDigits)
{
    // In turn: seven characters, nine, eight with a dash among them, and none.
    for (const char* typed : { "HALVRI0", "HALVRI012", "HALV-RI0", "" }) {
        try {
            runTask(controller().resolve(QString::fromLatin1(typed)));
            // Unlike FAIL(), this does not leave the function, so the remaining inputs are still
            // tried.
            ADD_FAILURE() << typed;
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Restaurant ID must contain eight letters or digits."));
        }
    }
    // The format is checked before anything is sent, so none of these inputs may reach the
    // service.
    EXPECT_TRUE(session_.sandbox.service().requestLog().isEmpty());
}

} // namespace
} // namespace dovrenta
