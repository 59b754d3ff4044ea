// The way into the application, end to end: the whole application started as
// the host starts it, its real screens driven with keys and clicks, against the
// sandbox service in-process on port 443 (the only port a tenant's API address
// may name), which the application trusts through its extra-CA setting.
#include "app/dovrenta_app.h"
#include "core/api/api_diagnostics_logger.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/presentation/otp/otp_code_boxes.h"
#include "features/auth/presentation/otp/otp_screen.h"
#include "features/auth/presentation/restaurant_id_input.h"
#include "features/tenant/application/tenant_controller.h"
#include "run_task.h"
#include "running_application.h"
#include "support/themed_test.h"
#include "sync_fixture.h"
#include "widget_snapshot.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace dovrenta {
namespace {

using namespace std::chrono_literals;

const QString typedMobile = QStringLiteral("+91 98765 43210");
const QString mobileNumber = QStringLiteral("9876543210");

// The sample restaurant, with the member of staff named `name` reachable at 98765 43210.
sandbox::SandboxStore seedWithMobileOf(const QString& name)
{
    Json seed = test::sampleRestaurantSeed();
    for (Json& member : seed["tenants"][0]["staff"]) {
        if (member.value("name", "") == name.toStdString()) {
            member["mobile_number"] = mobileNumber.toStdString();
        }
    }
    return sandbox::SandboxStore::fromJson(seed);
}

void pressBackspace(int times)
{
    for (int press = 0; press < times; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    }
}

class EntryFlowTest : public test::ThemedTest {
protected:
    explicit EntryFlowTest(sandbox::SandboxStore store = sandbox::SandboxStore::builtIn())
        : session(443, std::move(store))
    { }
    // Requests still under way end while the application and its clients still live.
    ~EntryFlowTest() override
    {
        session.sandbox.service().stop();
        QTest::qWait(100);
    }

    void startApp() { app_.emplace(session, connectivity); }

    // A restaurant and a signed-in session on this device, with the user
    // cached as a previous run leaves them, and nothing else stored.
    void storeSignedInSession(const QString& staffMobile)
    {
        const TenantConfiguration configuration = session.selectTenant(QStringLiteral("DOVR2026"));
        test::runTask(session.secrets->write(
            QStringLiteral("tenant_configuration"), QString::fromStdString(configuration.toJson().dump())));
        session.signIn(staffMobile);
        test::runTask(session.container.read(authControllerProvider.notifier()).hydrateSession());
        ASSERT_TRUE(session.cachedUserText().has_value());
        session.container.read(tenantControllerProvider.notifier()).setState(std::nullopt);
    }

    AppRouter& router() { return app_->router(); }
    QString path() { return app_->path(); }
    bool reaches(const QString& wanted) { return app_->reaches(wanted); }
    std::optional<AppUser> user() { return app_->user(); }
    DovrentaApp* app() const { return app_->app(); }
    QWidget* page() const { return app_->page(); }
    template <typename T = QWidget> T* find(const QString& name) const { return app_->find<T>(name); }
    QPushButton* button(const QString& name) const { return find<QPushButton>(name); }
    QLineEdit* idBox(int index) const
    {
        return find<QLineEdit>(QStringLiteral("restaurant-id-%1").arg(index));
    }
    QString idBoxes() const
    {
        QString shown;
        for (int index = 0; index < RestaurantIdInput::length; ++index) {
            shown += idBox(index)->text().isEmpty() ? QStringLiteral("_") : idBox(index)->text();
        }
        return shown;
    }
    QStringList demoRoleButtons() const
    {
        QStringList labels;
        for (const QPushButton* role : find(QStringLiteral("demoRoles"))->findChildren<QPushButton*>()) {
            labels.append(role->text());
        }
        return labels;
    }
    QList<sandbox::SandboxRequest> requestsTo(const char* path)
    {
        return session.sandbox.requestsTo(QString::fromLatin1(path));
    }

    void snapshot(const QString& name)
    {
        QTest::qWait(30);
        EXPECT_FALSE(test::saveWidgetPng(&app_->window(), name).isEmpty()) << name.toStdString();
    }
    void snapshotNarrow(const QString& name)
    {
        app_->window().resize(899, 760);
        snapshot(name);
        app_->window().resize(1280, 800);
    }

    // Declared first: it outlives the application that sleeps on it.
    std::optional<test::FakeClock> clock;
    test::SessionFixture session;
    std::shared_ptr<test::FakeConnectivity> connectivity = std::make_shared<test::FakeConnectivity>();

private:
    std::optional<test::RunningApplication> app_;
};

struct StaffCase {
    const char* name;
    const char* snapshotName;
    const char* landing;
};

// Names the case in test listings.
void PrintTo(const StaffCase& staff, std::ostream* out)
{
    *out << staff.name;
}

class StaffSignInTest : public EntryFlowTest, public testing::WithParamInterface<StaffCase> {
protected:
    StaffSignInTest()
        : EntryFlowTest(seedWithMobileOf(QString::fromUtf8(GetParam().name)))
    { }
};

TEST_P(StaffSignInTest, RestaurantIdMobileNumberAndCodeSignInAndOpenTheRolesStartScreen)
{
    startApp();
    // No restaurant on this device: the start-up screen hands over to sign-in.
    ASSERT_TRUE(reaches(QStringLiteral("/login")));
    snapshot(QStringLiteral("entry_login_1280"));
    snapshotNarrow(QStringLiteral("entry_login_899"));
    EXPECT_FALSE(find(QStringLiteral("phone-number"))->isEnabled());

    // A whole ID pasted into the third box fills all eight from the first.
    QApplication::clipboard()->setText(QStringLiteral("abcd-12xy"));
    QTest::mouseClick(idBox(2), Qt::LeftButton);
    QTest::keyClick(idBox(2), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(idBoxes(), u"ABCD12XY");
    EXPECT_EQ(QApplication::focusWidget(), idBox(7));
    snapshot(QStringLiteral("entry_login_id_pasted"));

    // Backspace walks back over the boxes; the sample restaurant's ID typed in lower case.
    pressBackspace(RestaurantIdInput::length);
    EXPECT_EQ(idBoxes(), u"________");
    EXPECT_EQ(QApplication::focusWidget(), idBox(0));
    test::typeIntoFocus(QStringLiteral("dovr2026"));
    EXPECT_EQ(idBoxes(), u"DOVR2026");
    QPushButton* main = button(QStringLiteral("loginMainButton"));
    EXPECT_EQ(main->text(), u"Verify restaurant");
    main->click();
    ASSERT_TRUE(test::waitUntil([&] { return find(QStringLiteral("phone-number"))->isEnabled(); }));
    EXPECT_EQ(find<QLabel>(QStringLiteral("restaurantName"))->text(), u"Dovrenta Kitchen, Kochi");
    EXPECT_EQ(main->text(), u"Continue");

    // The number as people write it; the service is asked with its ten digits.
    QTest::keyClicks(find(QStringLiteral("phone-number")), typedMobile);
    snapshot(QStringLiteral("entry_login_restaurant_1280"));
    main->click();
    ASSERT_TRUE(reaches(QStringLiteral("/otp")));
    EXPECT_EQ(router().current().location.query.value(QStringLiteral("phone")), typedMobile);
    for (const char* step : { "/auth/phone-check", "/auth/otp/start" }) {
        const auto requests = requestsTo(step);
        ASSERT_EQ(requests.size(), 1) << step;
        EXPECT_EQ(requests[0].json().value_or(Json::object()).value("mobile_number", ""),
            mobileNumber.toStdString())
            << step;
    }
    auto* otp = qobject_cast<OtpScreen*>(page());
    ASSERT_NE(otp, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), otp->codeBoxes()->input()) << "the code input takes the keyboard";
    snapshot(QStringLiteral("entry_otp_") + QString::fromLatin1(GetParam().snapshotName)
        + QStringLiteral("_1280"));
    snapshotNarrow(
        QStringLiteral("entry_otp_") + QString::fromLatin1(GetParam().snapshotName) + QStringLiteral("_899"));

    // A wrong code: the service's message above the button, the digits kept.
    const QString code = *session.sandbox.service().sessions().lastOtpCode(mobileNumber);
    QString wrong;
    for (const QChar digit : code) {
        wrong += QChar(u'0' + (digit.digitValue() + 1) % 10);
    }
    test::typeIntoFocus(wrong);
    otp->verifyButton()->click();
    ASSERT_TRUE(
        test::waitUntil([&] { return otp->errorLabel()->isVisible() && otp->verifyButton()->isEnabled(); }));
    EXPECT_EQ(otp->errorLabel()->text(), u"The OTP you entered is incorrect.");
    EXPECT_EQ(otp->codeBoxes()->code(), wrong);
    EXPECT_EQ(path(), u"/otp");
    snapshot(QStringLiteral("entry_otp_wrong_code"));

    // The code that was sent signs in.
    pressBackspace(OtpCodeBoxes::length);
    test::typeIntoFocus(code);
    EXPECT_EQ(otp->codeBoxes()->code(), code);
    otp->verifyButton()->click();
    ASSERT_TRUE(reaches(QString::fromLatin1(GetParam().landing))) << path().toStdString();
    ASSERT_TRUE(user().has_value());
    EXPECT_EQ(user()->name, QString::fromUtf8(GetParam().name));
    EXPECT_TRUE(session.secret(QStringLiteral("access_token")).has_value());
    snapshot(QStringLiteral("entry_signed_in_") + QString::fromLatin1(GetParam().snapshotName));
}

INSTANTIATE_TEST_SUITE_P(SeedStaff, StaffSignInTest,
    testing::Values(StaffCase { "Anil Kumar", "delivery_agent", "/agent/dashboard" },
        // The code screen opens the delivery board ("adminOrders") for a chef,
        // but the router's guard applies the route access rules: without
        // "orders.view_all" or "orders.assign_delivery" the chef is sent to
        // the chef's home, the kitchen board.
        StaffCase { "Joseph Mathew", "chef", "/admin/kitchen" }),
    [](const testing::TestParamInfo<StaffCase>& info) { return std::string(info.param.snapshotName); });

TEST_F(EntryFlowTest, TheDemoRestaurantShowsItsRolesUnderTheDemoBannerAndARoleSignsIn)
{
    startApp();
    ASSERT_TRUE(reaches(QStringLiteral("/login")));
    QLabel* banner = app()->demoBanner();
    EXPECT_FALSE(banner->isVisible());

    button(QStringLiteral("loginDemo"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return !demoRoleButtons().isEmpty(); }));
    EXPECT_EQ(demoRoleButtons(),
        (QStringList { u"Admin"_qs, u"Manager"_qs, u"Receptionist"_qs, u"Waiter"_qs, u"Table Runner"_qs,
            u"Chef"_qs, u"Delivery Agent"_qs, u"Cleaner"_qs }));
    EXPECT_EQ(find<QLabel>(QStringLiteral("restaurantName"))->text(), u"Halvri Demo Restaurant");
    EXPECT_FALSE(find(QStringLiteral("phone-number"))->isVisible());
    EXPECT_TRUE(banner->isVisible()) << "the banner shows on the sign-in page too";
    EXPECT_EQ(banner->text(), QString::fromUtf8(DovrentaApp::demoBannerText));
    snapshot(QStringLiteral("entry_demo_roles_1280"));
    snapshotNarrow(QStringLiteral("entry_demo_roles_899"));

    const auto roles = find(QStringLiteral("demoRoles"))->findChildren<QPushButton*>();
    const auto waiter = std::find_if(
        roles.begin(), roles.end(), [](const QPushButton* role) { return role->text() == u"Waiter"; });
    ASSERT_NE(waiter, roles.end());
    (*waiter)->click();
    ASSERT_TRUE(test::waitUntil([&] { return user().has_value() && path() != u"/login"; }));
    EXPECT_EQ(user()->role, AppRole::waiter);
    EXPECT_EQ(requestsTo("/auth/demo-login").size(), 1);
    EXPECT_TRUE(banner->isVisible());
    snapshot(QStringLiteral("entry_demo_signed_in"));
}

TEST_F(EntryFlowTest, ASessionRestoreThatNeverAnswersEndsOnSignInAfter25SecondsAndIsLogged)
{
    clock.emplace();
    storeSignedInSession(QStringLiteral("9847000008"));
    const qsizetype earlierRenewals = requestsTo("/auth/refresh").size();
    session.sandbox.service().setOverride(
        QStringLiteral("/api/v1/auth/refresh"), sandbox::ResponseOverride::hang());
    startApp();
    EXPECT_EQ(path(), u"/splash");
    snapshot(QStringLiteral("entry_splash_waiting"));

    clock->advance(900ms);
    ASSERT_TRUE(test::waitUntil([&] { return requestsTo("/auth/refresh").size() > earlierRenewals; }));
    clock->advance(25s - 1ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(path(), u"/splash");
    clock->advance(1ms);
    ASSERT_TRUE(reaches(QStringLiteral("/login")));
    EXPECT_EQ(user(), std::nullopt);
    EXPECT_NE(page()->findChild<RestaurantIdInput*>(), nullptr);

    // The event is written without waiting for it.
    const QString log = ApiDiagnosticsLogger::logFilePath();
    EXPECT_EQ(QFileInfo(log).fileName(), u"api_diagnostics.log");
    EXPECT_TRUE(test::waitUntil([&] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("Splash session restoration failed");
    }));
}

TEST_F(EntryFlowTest, OfflineWithACachedUserAndNothingStoredAsksToConnectOnce)
{
    clock.emplace();
    storeSignedInSession(QStringLiteral("9847000008"));
    session.sandbox.service().setUnreachable(true);
    connectivity->results = { ConnectivityKind::none };
    startApp();
    clock->advance(900ms);
    const auto notice = [&] { return find<QLabel>(QStringLiteral("splashOfflineNotice")); };
    ASSERT_TRUE(test::waitUntil([&] { return notice() != nullptr && notice()->isVisible(); }));
    EXPECT_EQ(notice()->text(), u"Connect to the internet once to load your delivery data on this device.");
    QPushButton* tryAgain = button(QStringLiteral("splashTryAgain"));
    ASSERT_TRUE(tryAgain->isVisible());
    EXPECT_EQ(tryAgain->text(), u"Try again");
    EXPECT_EQ(path(), u"/splash");
    EXPECT_EQ(user()->name, u"Anil Kumar") << "the cached user stands offline";
    snapshot(QStringLiteral("entry_splash_offline_1280"));
    snapshotNarrow(QStringLiteral("entry_splash_offline_899"));

    // The connection is back: "Try again" opens the agent's start screen.
    session.sandbox.service().setUnreachable(false);
    connectivity->change({ ConnectivityKind::wifi });
    tryAgain->click();
    ASSERT_TRUE(reaches(QStringLiteral("/agent/dashboard")));
}

} // namespace
} // namespace dovrenta
