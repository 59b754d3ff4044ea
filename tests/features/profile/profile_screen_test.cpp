#include "core/database/local_database_provider.h"
#include "core/localization/app_localization_providers.h"
#include "core/offline/offline_queue_providers.h"
#include "core/sync/app_sync_controller.h"
#include "features/auth/application/auth_controller.h"
#include "features/profile/presentation/profile_account_card.h"
#include "features/profile/presentation/profile_queue_card.h"
#include "features/profile/presentation/profile_screen.h"
#include "shared/router/app_routes.h"
#include "shared/router/route_guard.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/action_tile.h"
#include "shared/widgets/section_header.h"
#include "support/clipped_texts.h"
#include "support/fake_dialogs.h"
#include "support/fake_shell_services.h"
#include "support/queued_writes.h"
#include "support/themed_test.h"
#include "widget_snapshot.h"

#include <QLabel>
#include <QPushButton>
#include <QUuid>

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

    std::shared_ptr<test::FakeDialogs> dialogs = std::make_shared<test::FakeDialogs>();
    std::shared_ptr<LocalDatabase> database
        = LocalDatabase::forTenant(QUuid::createUuid().toString(QUuid::WithoutBraces));
    ProviderContainer container { {
        dialogsProvider.overrideWithValue(dialogs),
        localDatabaseProvider.overrideWithValue(database),
        authControllerProvider.overrideWith([] { return std::make_unique<TestAuthController>(); }),
        appSyncControllerProvider.overrideWith([] { return std::make_unique<TestSyncController>(); }),
        availableAppLanguagesProvider.overrideWith(
            [](Ref&) -> QCoro::Task<QList<AppLanguage>> { co_return builtInAppLanguages(); }),
    } };
    // Every location stands: where the shortcuts lead is the screen's business.
    AppRouter router { [](const RouteLocation&) { return std::nullopt; } };
    test::FakeShellServices shell { container, router };
    test::RecordingPresenter feedback;
};

TEST_F(ProfileScreenTest, ShortcutsFollowTheRoleAndShowOnlyWhereTheGuardOpensTheirPage)
{
    const QStringList common { u"Profile"_qs, u"Phone number changes"_qs, u"App version"_qs };
    const std::optional<QStringList> roleDefaults;
    const struct {
        AppRole role;
        std::optional<QStringList> permissions;
        QString roleLine;
        QStringList shortcuts;
        QStringList routes;
        QString editRoute;
    } cases[] = {
        { AppRole::superAdmin, roleDefaults, u"Owner"_qs,
            { u"Catalogue"_qs, u"Employees"_qs, u"Roles & Permissions"_qs },
            { u"catalogue"_qs, u"employees"_qs, u"settingsRoles"_qs }, RouteNames::adminProfileEdit },
        { AppRole::admin, roleDefaults, u"Admin"_qs,
            { u"Catalogue"_qs, u"Employees"_qs, u"Roles & Permissions"_qs },
            { u"catalogue"_qs, u"employees"_qs, u"settingsRoles"_qs }, RouteNames::adminProfileEdit },
        // An admin whose roles page was taken away by the restaurant.
        { AppRole::admin, QStringList { u"catalogue.view"_qs, u"employees.view"_qs }, u"Admin"_qs,
            { u"Catalogue"_qs, u"Employees"_qs }, { u"catalogue"_qs, u"employees"_qs },
            RouteNames::adminProfileEdit },
        { AppRole::manager, roleDefaults, u"Manager"_qs,
            { u"POS"_qs, u"Tables"_qs, u"Deliveries"_qs, u"Catalogue"_qs },
            { u"pos"_qs, u"tables"_qs, u"adminOrders"_qs, u"catalogue"_qs }, RouteNames::adminProfileEdit },
        { AppRole::receptionist, roleDefaults, u"Receptionist"_qs,
            { u"POS"_qs, u"Tables"_qs, u"Deliveries"_qs, u"Catalogue"_qs },
            { u"pos"_qs, u"tables"_qs, u"adminOrders"_qs, u"catalogue"_qs }, RouteNames::adminProfileEdit },
        { AppRole::waiter, roleDefaults, u"Waiter"_qs, { u"Tables"_qs, u"Catalogue"_qs },
            { u"tables"_qs, u"catalogue"_qs }, RouteNames::adminProfileEdit },
        { AppRole::tableRunner, roleDefaults, u"Table Runner"_qs, { u"Tables"_qs }, { u"tables"_qs },
            RouteNames::adminProfileEdit },
        { AppRole::cleaner, roleDefaults, u"Cleaner"_qs, { u"Tables"_qs }, { u"tables"_qs },
            RouteNames::adminProfileEdit },
        { AppRole::chef, roleDefaults, u"Chef"_qs, { u"Catalogue"_qs }, { u"catalogue"_qs },
            RouteNames::adminProfileEdit },
        // The deliveries board opens with either of its permissions.
        { AppRole::chef, QStringList { u"orders.assign_delivery"_qs }, u"Chef"_qs, { u"Deliveries"_qs },
            { u"adminOrders"_qs }, RouteNames::adminProfileEdit },
        { AppRole::chef, QStringList {}, u"Chef"_qs, {}, {}, RouteNames::adminProfileEdit },
        { AppRole::deliveryAgent, roleDefaults, u"Delivery Agent"_qs, { u"Expenses"_qs }, { u"expenses"_qs },
            RouteNames::deliveryProfileEdit },
        { AppRole::deliveryAgent, QStringList { u"catalogue.view"_qs, u"expenses.create_own"_qs },
            u"Delivery Agent"_qs, { u"Catalogue"_qs, u"Expenses"_qs },
            { u"deliveryCatalogue"_qs, u"expenses"_qs }, RouteNames::deliveryProfileEdit },
    };
    for (const auto& c : cases) {
        const AppUser user = shellUser(c.role, c.permissions);
        const std::string name = appRoleSlug(c.role).toStdString() + " "
            + (c.permissions ? c.permissions->join(u',').toStdString() : std::string("(role's own)"));
        SCOPED_TRACE(name);
        signIn(user);
        EXPECT_EQ(tileTitles(*open()), c.shortcuts + common);
        for (qsizetype index = 0; index < c.routes.size(); ++index) {
            auto screen = open();
            EXPECT_EQ(card(*screen)->shownRole(), c.roleLine);
            screen->content()->findChildren<ActionTile*>().at(index)->click();
            EXPECT_EQ(router.current().routeName(), c.routes.at(index));
            // The router's guard lets the user stay where the shortcut led.
            EXPECT_EQ(appRouteGuard(router.current().location, user), std::nullopt);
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
            EXPECT_EQ(router.current().routeName(), c.editRoute) << "control " << control;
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
    // The session is an offline preview only while the device is offline.
    const auto subtitle
        = [&] { return screen->content()->findChildren<SectionHeader*>().value(0)->shownSubtitle(); };
    EXPECT_EQ(subtitle(), u"Current session");
    state.isOffline = true;
    container.read(appSyncControllerProvider.notifier()).setState(state);
    EXPECT_EQ(subtitle(), u"Current offline preview session");
    state.isOffline = false;
    container.read(appSyncControllerProvider.notifier()).setState(state);
    EXPECT_EQ(subtitle(), u"Current session");
    EXPECT_EQ(ProfileScreen::lastSyncText(
                  AppTranslations(u"en"_qs), QDateTime(QDate(2026, 12, 1), QTime(0, 5), Qt::LocalTime)),
        u"Last sync: 01 Dec 2026, 12:05 AM");
    // The month's name in the selected language.
    for (const char* language : { "hi", "ta" }) {
        const QString text = ProfileScreen::lastSyncText(AppTranslations(QString::fromLatin1(language)),
            QDateTime(QDate(2026, 12, 1), QTime(0, 5), Qt::LocalTime));
        EXPECT_TRUE(text.contains(QLocale(QString::fromLatin1(language)).monthName(12, QLocale::ShortFormat)))
            << text.toStdString();
        EXPECT_FALSE(text.contains(u"Dec")) << text.toStdString();
    }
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
    EXPECT_EQ(
        tileTitles(screen), (QStringList { u"Profile"_qs, u"Phone number changes"_qs, u"App version"_qs }));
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
    state.resources[SyncResource::orders].lastSyncedAt
        = QDateTime(QDate(2026, 3, 5), QTime(14, 7), Qt::LocalTime);
    container.read(appSyncControllerProvider.notifier()).setState(state);
    const struct {
        const char* name;
        ThemeBrightness brightness;
        int width;
    } shots[] = {
        { "profile_wide_light", ThemeBrightness::light, 1280 },
        { "profile_narrow_light", ThemeBrightness::light, 899 },
        { "profile_wide_dark", ThemeBrightness::dark, 1280 },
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

const QueueOwner asha { u"m-asha"_qs, u"Asha"_qs };
const QDateTime queuedAt(QDate(2026, 3, 5), QTime(14, 7));

QueuedWrite queued(const char* id, const QueueOwner& owner, const char* refusal = nullptr)
{
    return { QString::fromLatin1(id), u"POST"_qs, u"/expenses"_qs, queuedAt, owner, refusal != nullptr,
        refusal ? QString::fromUtf8(refusal) : QString() };
}

ProfileQueueCard* queueCard(const ProfileScreen& screen)
{
    return screen.content()->findChild<ProfileQueueCard*>();
}

TEST_F(ProfileScreenTest, QueueCardSaysWhoseChangesWaitAndDiscardsWhereAllowed)
{
    const QueueOwner me { shellUser(AppRole::admin).id, shellUser(AppRole::admin).name };
    test::storeQueuedWrite(*database, queued("own-1", me));
    test::storeQueuedWrite(*database, queued("own-2", me, "Amount is over the daily limit."));
    test::storeQueuedWrite(*database, queued("asha-1", asha));
    test::storeQueuedWrite(*database, queued("asha-2", asha));

    // A waiter sees the queue and may discard only their own refused writes.
    signIn(shellUser(AppRole::waiter));
    auto screen = open();
    ASSERT_TRUE(test::waitUntil([&] { return queueCard(*screen) != nullptr; }));
    // The admin's writes are another member's for the waiter; a refused one waits for nothing.
    EXPECT_EQ(queueCard(*screen)->shownLines(),
        (QStringList {
            u"Anitha Raman: 1 waiting"_qs, u"Asha: 2 waiting"_qs, u"Anitha Raman: 1 refused"_qs }));
    EXPECT_EQ(queueCard(*screen)->discardOthersButton(), nullptr);
    EXPECT_EQ(queueCard(*screen)->discardRefusedButton(), nullptr);

    signIn(shellUser(AppRole::admin));
    ASSERT_TRUE(test::waitUntil([&] { return queueCard(*screen)->discardOthersButton() != nullptr; }));
    EXPECT_EQ(queueCard(*screen)->shownLines(),
        (QStringList { u"Yours: 1 waiting, 1 refused"_qs, u"Asha: 2 waiting"_qs }));

    dialogs->confirmAnswers = { true, true };
    queueCard(*screen)->discardRefusedButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return queueCard(*screen)->discardRefusedButton() == nullptr; }));
    ASSERT_EQ(dialogs->confirmations.size(), 1);
    EXPECT_TRUE(dialogs->confirmations[0].message.contains(u"Amount is over the daily limit."));
    EXPECT_EQ(dialogs->confirmations[0].title, u"Discard 1 change?");

    queueCard(*screen)->discardOthersButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return queueCard(*screen)->discardOthersButton() == nullptr; }));
    EXPECT_EQ(dialogs->confirmations[1].title, u"Discard 2 changes?");
    EXPECT_EQ(queueCard(*screen)->shownLines(), QStringList { u"Yours: 1 waiting, 0 refused"_qs });
}

TEST_F(ProfileScreenTest, QueueCardScreenshotsInTamil)
{
    const AppTranslations tamil(u"ta"_qs);
    const QueueSummary queue { .waiting = { queued("own-1", asha) },
        .refused = { queued("own-2", asha, "Amount is over the daily limit.") },
        .others = { { u"m-ravi"_qs, u"Ravi Shankar"_qs, { queued("r-1", asha), queued("r-2", asha) } },
            { u"m-meera"_qs, u"Meera Krishnan"_qs, { queued("m-1", asha) } } },
        .othersRefused = { { u"m-ravi"_qs, u"Ravi Shankar"_qs, { queued("r-3", asha, "Refused.") } } } };
    const struct {
        const char* name;
        ThemeBrightness brightness;
        int width;
    } shots[] = {
        { "profile_queue_card_ta_light_900", ThemeBrightness::light, 900 },
        { "profile_queue_card_ta_dark_900", ThemeBrightness::dark, 900 },
        { "profile_queue_card_ta_light_1280", ThemeBrightness::light, 1280 },
        { "profile_queue_card_ta_dark_1280", ThemeBrightness::dark, 1280 },
    };
    for (const auto& shot : shots) {
        AppTheme(shot.brightness).apply(*qApp);
        // The card as the profile page's column holds it (the page frame's sidebar aside).
        ProfileQueueCard card(tamil, queue, true, [](const QList<QueuedWrite>&) {});
        card.setFixedWidth(shot.width - 320);
        card.show();
        card.adjustSize();
        QCoreApplication::processEvents();
        EXPECT_EQ(test::clippedTexts(&card), QStringList()) << shot.name;
        EXPECT_FALSE(test::saveWidgetPng(&card, QString::fromLatin1(shot.name)).isEmpty());
    }
}

} // namespace
} // namespace dovrenta
