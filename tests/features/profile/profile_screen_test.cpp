#include "app/router/app_routes.h"
#include "app/theme/app_theme.h"
#include "core/localization/app_localization_providers.h"
#include "core/sync/app_sync_controller.h"
#include "features/auth/application/auth_controller.h"
#include "features/profile/presentation/profile_account_card.h"
#include "features/profile/presentation/profile_screen.h"
#include "shared/widgets/action_tile.h"
#include "support/clipped_texts.h"
#include "support/fake_shell_services.h"
#include "support/themed_test.h"
#include "widget_snapshot.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::shellUser;

// The signed-in user in the test's hands.
class TestAuthController : public AuthController {
public:
    std::optional<AppUser> build() override { return std::nullopt; }
};

// A sync state in the test's hands: no timer, no pulls.
class TestSyncController : public AppSyncController {
public:
    AppSyncState build() override { return {}; }
};

class ProfileScreenTest : public test::ThemedTest {
protected:
    void signIn(const AppUser& user)
    {
        container.read(authControllerProvider.notifier()).publishSignedInUser(user);
    }

    std::unique_ptr<ProfileScreen> open(int width = 1280, int height = 900)
    {
        router.go(shell.user() && shell.user()->role == AppRole::deliveryAgent ? RouteNames::deliveryProfile
                                                                               : RouteNames::adminProfile);
        auto screen = std::make_unique<ProfileScreen>(shell, router.current());
        screen->resize(width, height);
        screen->show();
        return screen;
    }

    static QStringList tileTitles(const ProfileScreen& screen)
    {
        QStringList titles;
        for (const ActionTile* tile : screen.content()->findChildren<ActionTile*>()) {
            titles.append(tile->shownTitle());
        }
        return titles;
    }

    static ProfileAccountCard* card(const ProfileScreen& screen)
    {
        return screen.content()->findChild<ProfileAccountCard*>();
    }

    static QString lastSync(const ProfileScreen& screen)
    {
        return screen.content()->findChild<QLabel*>(QStringLiteral("profileLastSync"))->text();
    }

    ProviderContainer container{{
        authControllerProvider.overrideWith([] { return std::make_unique<TestAuthController>(); }),
        appSyncControllerProvider.overrideWith([] { return std::make_unique<TestSyncController>(); }),
        availableAppLanguagesProvider.overrideWith(
            [](Ref&) -> QCoro::Task<QList<AppLanguage>> { co_return builtInAppLanguages(); }),
    }};
    // Every location stands: where the shortcuts lead is the screen's business.
    AppRouter router{[](const RouteLocation&) { return std::nullopt; }};
    test::FakeShellServices shell{container, router};
    test::RecordingPresenter feedback;
};

TEST_F(ProfileScreenTest, ShortcutsFollowTheRoleAndLeadToTheirRoutes)
{
    const QStringList common{u"Profile"_qs, u"Phone number changes"_qs, u"App version"_qs};
    const struct {
        AppRole role;
        QString roleLine;
        QStringList shortcuts;
        QStringList routes;
        QString editRoute;
    } cases[] = {
        {AppRole::deliveryAgent, u"Delivery Agent"_qs, {u"Catalogue"_qs, u"Expenses"_qs},
         {u"deliveryCatalogue"_qs, u"expenses"_qs}, RouteNames::deliveryProfileEdit},
        {AppRole::admin, u"Admin"_qs, {u"Catalogue"_qs, u"Employees"_qs, u"Roles & Permissions"_qs},
         {u"catalogue"_qs, u"employees"_qs, u"settingsRoles"_qs}, RouteNames::adminProfileEdit},
        {AppRole::superAdmin, u"Admin"_qs, {u"Catalogue"_qs, u"Employees"_qs, u"Roles & Permissions"_qs},
         {u"catalogue"_qs, u"employees"_qs, u"settingsRoles"_qs}, RouteNames::adminProfileEdit},
        // A chef without any permission still reaches every shortcut.
        {AppRole::chef, u"Chef"_qs, {u"POS"_qs, u"Tables"_qs, u"Deliveries"_qs, u"Catalogue"_qs},
         {u"pos"_qs, u"tables"_qs, u"adminOrders"_qs, u"catalogue"_qs}, RouteNames::adminProfileEdit},
    };
    for (const auto& c : cases) {
        const QString role = appRoleSlug(c.role);
        signIn(shellUser(c.role, QStringList{}));
        for (qsizetype index = 0; index < c.routes.size(); ++index) {
            auto screen = open();
            EXPECT_EQ(tileTitles(*screen), c.shortcuts + common) << role.toStdString();
            EXPECT_EQ(card(*screen)->shownRole(), c.roleLine) << role.toStdString();
            screen->content()->findChildren<ActionTile*>().at(index)->click();
            EXPECT_EQ(router.current().routeName(), c.routes.at(index)) << role.toStdString();
        }
        // "Edit Profile" and the two profile tiles open the editor of the role.
        for (int control = 0; control < 3; ++control) {
            auto screen = open();
            const auto tiles = screen->content()->findChildren<ActionTile*>();
            if (control == 0) {
                card(*screen)->editButton()->click();
            } else {
                tiles.at(c.shortcuts.size() + control - 1)->click();
            }
            EXPECT_EQ(router.current().routeName(), c.editRoute) << role.toStdString() << " control " << control;
        }
    }
}

TEST_F(ProfileScreenTest, AccountCardAndLastSyncFollowTheUserAndTheSyncState)
{
    AppUser user = shellUser(AppRole::waiter, std::nullopt, QString());
    user.isActive = false;
    user.mobileNumber = u"9847000005"_qs;
    signIn(user);
    auto screen = open();
    EXPECT_EQ(card(*screen)->shownAvatarLetter(), u"M");
    EXPECT_EQ(card(*screen)->shownName(), QString());
    EXPECT_EQ(card(*screen)->shownMobileNumber(), u"9847000005");
    EXPECT_EQ(card(*screen)->shownStatus(), u"Inactive");
    EXPECT_EQ(lastSync(*screen), u"Last sync: Not synced yet");

    // A saved profile and a finished pull show at once.
    user.name = u"rahul Varghese"_qs;
    user.isActive = true;
    signIn(user);
    EXPECT_EQ(card(*screen)->shownAvatarLetter(), u"R");
    EXPECT_EQ(card(*screen)->shownName(), u"rahul Varghese");
    EXPECT_EQ(card(*screen)->shownStatus(), u"Active");

    const QDateTime synced(QDate(2026, 3, 5), QTime(14, 7), Qt::LocalTime);
    AppSyncState state;
    state.resources[SyncResource::orders].lastSyncedAt = synced.addSecs(-3600).toUTC();
    state.resources[SyncResource::customers].lastSyncedAt = synced.toUTC();
    container.read(appSyncControllerProvider.notifier()).setState(state);
    EXPECT_EQ(lastSync(*screen), u"Last sync: 05 Mar 2026, 02:07 PM");
    EXPECT_EQ(ProfileScreen::lastSyncText(AppTranslations(u"en"_qs), QDateTime(QDate(2026, 12, 1), QTime(0, 5), Qt::LocalTime)),
              u"Last sync: 01 Dec 2026, 12:05 AM");
}

TEST_F(ProfileScreenTest, WithoutAUserTheCardShowsAGuestAndNoShortcuts)
{
    router.go(RouteNames::deliveryProfile);
    ProfileScreen screen(shell, router.current());
    EXPECT_EQ(card(screen)->shownName(), u"Guest");
    EXPECT_EQ(card(screen)->shownRole(), u"Guest");
    EXPECT_EQ(card(screen)->shownMobileNumber(), u"-");
    EXPECT_EQ(card(screen)->shownStatus(), u"Inactive");
    EXPECT_EQ(card(screen)->shownAvatarLetter(), u"M");
    EXPECT_EQ(tileTitles(screen), (QStringList{u"Profile"_qs, u"Phone number changes"_qs, u"App version"_qs}));
    EXPECT_EQ(ProfileScreen::editRouteName(std::nullopt), RouteNames::deliveryProfileEdit);
}

TEST_F(ProfileScreenTest, LogoutAsksTheShellToSignOutAndStaysPut)
{
    signIn(shellUser(AppRole::manager));
    auto screen = open();
    auto* logout = screen->content()->findChild<QPushButton*>(QStringLiteral("profileLogout"));
    ASSERT_TRUE(logout);
    EXPECT_EQ(logout->text(), u"Logout");
    logout->click();
    EXPECT_EQ(shell.signOutRequests, 1);
    EXPECT_EQ(router.current().routeName(), RouteNames::adminProfile);
}

// Wide and narrow, light and dark: every text shows whole and the last sync
// reads in local time (saved as PNGs for review).
TEST_F(ProfileScreenTest, ScreenshotsShowEveryTextWhole)
{
    AppUser user = shellUser(AppRole::admin, std::nullopt, u"Arjun Menon"_qs);
    user.mobileNumber = u"9847000002"_qs;
    signIn(user);
    AppSyncState state;
    state.resources[SyncResource::orders].lastSyncedAt = QDateTime(QDate(2026, 3, 5), QTime(14, 7), Qt::LocalTime);
    container.read(appSyncControllerProvider.notifier()).setState(state);
    const struct {
        const char* name;
        ThemeBrightness brightness;
        int width;
    } shots[] = {
        {"profile_wide_light", ThemeBrightness::light, 1280},
        {"profile_narrow_light", ThemeBrightness::light, 899},
        {"profile_wide_dark", ThemeBrightness::dark, 1280},
    };
    for (const auto& shot : shots) {
        AppTheme(shot.brightness).apply(*qApp);
        auto screen = open(shot.width, 1400);
        QCoreApplication::processEvents();
        EXPECT_EQ(test::clippedTexts(screen.get()), QStringList());
        EXPECT_EQ(lastSync(*screen), u"Last sync: 05 Mar 2026, 02:07 PM");
        EXPECT_FALSE(test::saveWidgetPng(screen.get(), QString::fromLatin1(shot.name)).isEmpty());
    }
}

} // namespace
} // namespace dovrenta
