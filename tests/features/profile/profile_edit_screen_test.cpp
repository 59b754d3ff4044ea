#include "core/localization/app_localization_providers.h"
#include "features/auth/application/auth_controller.h"
#include "features/payments/data/payment_settings_repository.h"
#include "features/profile/presentation/profile_edit_screen.h"
#include "http_session_fixture.h"
#include "run_task.h"
#include "shared/router/app_routes.h"
#include "shared/router/route_guard.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/busy_button.h"
#include "support/clipped_texts.h"
#include "support/fake_shell_services.h"
#include "support/themed_test.h"
#include "widget_snapshot.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::waitUntil;

const QString anilsNumber = QStringLiteral("9847000008");

// Anil Kumar, delivery agent of the sample restaurant, as the service describes him.
AppUser anil()
{
    AppUser user;
    user.id = QStringLiteral("3af15aa4-5f66-45a9-88c7-f8624e3b73a0");
    user.name = QStringLiteral("Anil Kumar");
    user.mobileNumber = anilsNumber;
    user.role = AppRole::deliveryAgent;
    user.roleSlugs = { QStringLiteral("delivery_agent") };
    user.permissions = { QStringLiteral("orders.view_own_delivery"), QStringLiteral("expenses.create") };
    user.hasPermissionList = true;
    user.employeeCode = QStringLiteral("008");
    user.upiId = QStringLiteral("anilkumar@okaxis");
    user.upiPayeeName = QStringLiteral("Anil Kumar");
    return user;
}

class ProfileEditScreenTest : public test::ThemedTest {
protected:
    void SetUp() override
    {
        session_.selectTenant(QStringLiteral("DOVR2026"));
        session_.signIn(anilsNumber);
    }

    void signIn(const AppUser& user)
    {
        session_.container.read(authControllerProvider.notifier()).publishSignedInUser(user);
    }

    // The editor, once the payment settings have loaded into it.
    std::unique_ptr<ProfileEditScreen> open(int width = 1280)
    {
        router_.go(RouteNames::deliveryProfileEdit);
        auto screen = std::make_unique<ProfileEditScreen>(shell_, router_.current());
        screen->resize(width, 1000);
        screen->show();
        EXPECT_TRUE(waitUntil([this] { return settingsLoaded(); }));
        QCoreApplication::processEvents();
        return screen;
    }

    bool settingsLoaded()
    {
        const auto settings = session_.container.read(paymentSettingsProvider);
        return settings.hasValue() && !settings.isLoading();
    }

    std::optional<AppUser> signedIn() { return session_.container.read(authControllerProvider); }

    static void retype(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    QStringList infos() const
    {
        QStringList shown;
        for (const QString& message : session_.feedback.messagesOf(FeedbackKind::info)) {
            shown.append(message);
        }
        return shown;
    }

    test::SessionFixture session_ { 0, std::nullopt,
        { availableAppLanguagesProvider.overrideWith(
            [](Ref&) -> QCoro::Task<QList<AppLanguage>> { co_return builtInAppLanguages(); }) } };
    // The shell only keeps the router's address: it comes first, since the
    // router runs its guard over the shell's user as it is made.
    test::FakeShellServices shell_ { session_.container, router_ };
    AppRouter router_ { test::guardOver(session_.container) };
};

TEST_F(ProfileEditScreenTest, SaveButtonsFollowTrimmedChangesAndPhoneVerificationIsNeverOffered)
{
    signIn(anil());
    auto screen = open();
    EXPECT_EQ(screen->nameField()->text(), u"Anil Kumar");
    EXPECT_EQ(screen->mobileField()->text(), anilsNumber);
    EXPECT_FALSE(screen->saveProfileButton()->isEnabled());
    EXPECT_FALSE(screen->saveUpiButton()->isEnabled());
    EXPECT_FALSE(screen->verifyPhoneButton()->isEnabled());
    EXPECT_EQ(screen->verifyPhoneButton()->text(), u"Verify Phone Change with OTP");

    QTest::keyClick(screen->nameField(), Qt::Key_S);
    EXPECT_TRUE(screen->saveProfileButton()->isEnabled());
    QTest::keyClick(screen->nameField(), Qt::Key_Backspace);
    EXPECT_FALSE(screen->saveProfileButton()->isEnabled());
    QTest::keyClicks(screen->nameField(), u"   "_qs);
    screen->nameField()->home(false);
    QTest::keyClicks(screen->nameField(), u"  "_qs);
    EXPECT_EQ(screen->nameField()->text(), u"  Anil Kumar   ");
    EXPECT_FALSE(screen->saveProfileButton()->isEnabled()) << "spaces around the name are no change";

    QTest::keyClicks(screen->payeeNameField(), u" "_qs);
    EXPECT_FALSE(screen->saveUpiButton()->isEnabled());
    QTest::keyClicks(screen->upiIdField(), u"x"_qs);
    EXPECT_TRUE(screen->saveUpiButton()->isEnabled());
    EXPECT_FALSE(screen->saveProfileButton()->isEnabled()) << "the two parts are independent";
}

TEST_F(ProfileEditScreenTest, ASavedProfileShowsTheServicesValuesAndARefusedOneKeepsTheTypedText)
{
    signIn(anil());
    auto screen = open();

    retype(screen->nameField(), u"  Anil K. Nair "_qs);
    retype(screen->mobileField(), u"9847000018"_qs);
    screen->saveProfileButton()->click();
    EXPECT_TRUE(screen->saveProfileButton()->isSaving());
    EXPECT_EQ(screen->saveProfileButton()->text(), u"Saving");
    EXPECT_FALSE(screen->saveProfileButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !screen->saveProfileButton()->isSaving(); }));
    EXPECT_EQ(infos(), QStringList { u"Profile saved."_qs });
    EXPECT_EQ(screen->nameField()->text(), u"Anil K. Nair");
    EXPECT_EQ(screen->mobileField()->text(), u"9847000018");
    EXPECT_FALSE(screen->saveProfileButton()->isEnabled());
    ASSERT_TRUE(signedIn());
    EXPECT_EQ(signedIn()->name, u"Anil K. Nair") << "the changed user is published";
    EXPECT_EQ(signedIn()->mobileNumber, u"9847000018");

    // The service refuses an empty name: the typed texts stay and can be saved again.
    retype(screen->nameField(), u" "_qs);
    screen->saveProfileButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !screen->saveProfileButton()->isSaving(); }));
    EXPECT_EQ(session_.feedback.messagesOf(FeedbackKind::error).size(), 1u);
    EXPECT_EQ(infos().size(), 1);
    EXPECT_EQ(screen->nameField()->text(), u" ");
    EXPECT_TRUE(screen->saveProfileButton()->isEnabled());
    EXPECT_EQ(signedIn()->name, u"Anil K. Nair");
}

TEST_F(ProfileEditScreenTest, ASavedUpiKeepsEveryOtherFieldOfTheUser)
{
    signIn(anil());
    auto screen = open();
    retype(screen->upiIdField(), u" anil@ybl "_qs);
    retype(screen->payeeNameField(), QString());
    screen->saveUpiButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !screen->saveUpiButton()->isSaving(); }));
    EXPECT_EQ(infos(), QStringList { u"Personal UPI saved."_qs });
    const auto requests = session_.sandbox.requestsTo(QStringLiteral("/payment-settings/me"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(
        json::dump(requests[0].json().value_or(Json())), R"({"upi_id":"anil@ybl","upi_payee_name":null})");

    AppUser expected = anil();
    expected.upiId = u"anil@ybl"_qs;
    expected.upiPayeeName = std::nullopt;
    EXPECT_EQ(signedIn(), expected) << "role slugs, permissions and employee code stay";
    EXPECT_FALSE(screen->saveUpiButton()->isEnabled());
    EXPECT_EQ(screen->upiIdField()->text(), u"anil@ybl") << "the fields show the saved texts";
}

TEST_F(ProfileEditScreenTest, ThePaymentSettingsAccountReplacesTheUsersOnce)
{
    AppUser user = anil();
    user.upiId = u"old@upi"_qs;
    user.upiPayeeName = std::nullopt;
    signIn(user);
    router_.go(RouteNames::deliveryProfileEdit);
    ProfileEditScreen screen(shell_, router_.current());
    EXPECT_EQ(screen.upiIdField()->text(), u"old@upi") << "the user's own account until the settings load";
    ASSERT_TRUE(waitUntil([this] { return settingsLoaded(); }));
    EXPECT_EQ(screen.upiIdField()->text(), u"anilkumar@okaxis");
    EXPECT_EQ(screen.payeeNameField()->text(), u"Anil Kumar");
    EXPECT_FALSE(screen.saveUpiButton()->isEnabled());

    retype(screen.upiIdField(), u"typed@upi"_qs);
    session_.container.invalidate(paymentSettingsProvider);
    ASSERT_TRUE(waitUntil([this] {
        return session_.sandbox.requestsTo(QStringLiteral("/payment-settings")).size() == 2
            && settingsLoaded();
    }));
    EXPECT_EQ(screen.upiIdField()->text(), u"typed@upi");
    EXPECT_TRUE(screen.saveUpiButton()->isEnabled());
}

// Wide and narrow, light and dark, while the profile is saved: every text
// shows whole and the save button shows that it saves (saved as PNGs for review).
TEST_F(ProfileEditScreenTest, ScreenshotsShowEveryTextWholeAndTheSaving)
{
    signIn(anil());
    const struct {
        const char* name;
        ThemeBrightness brightness;
        int width;
    } shots[] = {
        { "profile_edit_wide_light", ThemeBrightness::light, 1280 },
        { "profile_edit_narrow_dark", ThemeBrightness::dark, 899 },
    };
    for (const auto& shot : shots) {
        AppTheme(shot.brightness).apply(*qApp);
        auto screen = open(shot.width);
        QTest::keyClicks(screen->nameField(), u" Nair"_qs);
        screen->saveProfileButton()->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(screen->saveProfileButton()->isSaving());
        EXPECT_FALSE(screen->saveProfileButton()->isEnabled());
        EXPECT_EQ(test::clippedTexts(screen.get()), QStringList());
        EXPECT_FALSE(test::saveWidgetPng(screen.get(), QString::fromLatin1(shot.name)).isEmpty());
        ASSERT_TRUE(waitUntil([&] { return !screen->saveProfileButton()->isSaving(); }));
    }
}

} // namespace
} // namespace dovrenta
