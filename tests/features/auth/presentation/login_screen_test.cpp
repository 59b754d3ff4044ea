// The sign-in screen against the sandbox service in-process, which plays the
// tenant on port 443 (the only port a tenant's API address may name).
#include "features/auth/presentation/login_screen.h"

#include "core/api/api_messages.h"
#include "core/config/app_config.h"
#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"
#include "core/localization/api_message_texts.h"
#include "core/localization/app_localization_providers.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/presentation/restaurant_id_input.h"
#include "features/tenant/application/tenant_controller.h"
#include "http_session_fixture.h"
#include "run_task.h"
#include "shared/router/app_router_provider.h"
#include "shared/theme/app_theme.h"
#include "support/fake_dialogs.h"
#include "support/fake_shell_services.h"
#include "support/queued_writes.h"
#include "support/themed_test.h"
#include "widget_snapshot.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

// Takes the addresses that the screen asks the desktop to open.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

class LoginScreenTest : public test::ThemedTest {
protected:
    // `overrides` after the test's own.
    explicit LoginScreenTest(std::vector<Override> overrides = {})
        : session(443, test::restaurantWithReceptionist(), withDialogs(std::move(overrides)))
    {
        router.go(RouteNames::login);
        screen.resize(1280, 800);
        screen.show();
        QApplication::setActiveWindow(&screen);
    }
    // Requests still under way end while the container and the clients still live.
    ~LoginScreenTest() override
    {
        session.sandbox.service().stop();
        QTest::qWait(100);
    }

    template <typename T = QWidget> T* find(const QString& name) const { return screen.findChild<T*>(name); }
    RestaurantIdInput* restaurantId() const { return screen.findChild<RestaurantIdInput*>(); }
    QPushButton* mainButton() const { return find<QPushButton>(QStringLiteral("loginMainButton")); }
    QLineEdit* mobile() const { return find<QLineEdit>(QStringLiteral("phone-number")); }
    QStringList demoRoleButtons() const
    {
        QStringList labels;
        for (const QPushButton* button : find(QStringLiteral("demoRoles"))->findChildren<QPushButton*>()) {
            labels.append(button->text());
        }
        return labels;
    }
    TenantState tenant() { return session.container.read(tenantControllerProvider); }

    std::vector<Override> withDialogs(std::vector<Override> overrides)
    {
        overrides.insert(overrides.begin(), dialogsProvider.overrideWithValue(dialogs));
        return overrides;
    }

    std::shared_ptr<test::FakeDialogs> dialogs = std::make_shared<test::FakeDialogs>();
    test::SessionFixture session;
    AppRouter& router = *session.container.read(appRouterProvider);
    test::FakeShellServices shell { session.container, router };
    LoginScreen screen { shell };
};

TEST(LoginScreenTexts, DemoRoleLabelsAndTheRegistrationPage)
{
    const std::pair<const char*, const char*> labels[] = {
        { "admin", "Admin" },
        { "table_runner", "Table Runner" },
        { "delivery_agent", "Delivery Agent" },
        { "super__admin", "Super  Admin" },
        { "_x", " X" },
        { "cHEF", "CHEF" },
    };
    for (const auto& [slug, label] : labels) {
        EXPECT_EQ(LoginScreen::demoRoleLabel(QString::fromLatin1(slug)), QString::fromLatin1(label)) << slug;
    }
    EXPECT_EQ(LoginScreen::registrationPage(), QUrl(QStringLiteral("https://localhost/register")));
}

TEST_F(LoginScreenTest, InHindiTheButtonsAndLinesOfTheScreenAreHindi)
{
    test::runTask(session.container.read(appTranslationRepositoryProvider)->selectLocale(u"hi"_qs));
    ASSERT_TRUE(test::waitUntil([&] { return mainButton()->text() == u"रेस्टोरेंट सत्यापित करें"_qs; }));
    const std::pair<const char*, const char*> buttons[] = {
        { "loginChangeRestaurant", "रेस्टोरेंट बदलें" },
        { "loginDemo", "डेमो" },
        { "loginRegister", "रजिस्टर करें" },
    };
    for (const auto& [name, text] : buttons) {
        EXPECT_EQ(find<QPushButton>(QString::fromLatin1(name))->text().toStdString(), text) << name;
    }
    QStringList lines;
    for (const QLabel* label : screen.findChildren<QLabel*>()) {
        lines.append(label->text());
    }
    EXPECT_TRUE(lines.contains(u"रेस्टोरेंट बिलिंग, किचन का काम और डिलीवरी, सब एक ही वर्कस्पेस में।"_qs));
    EXPECT_TRUE(lines.contains(u"रेस्टोरेंट आईडी"_qs));
    EXPECT_FALSE(test::saveWidgetPng(&screen, u"login_screen_hi"_qs).isEmpty());
}

TEST_F(LoginScreenTest, WithoutARestaurantTheIdIsVerifiedAndAShortIdIsRefused)
{
    EXPECT_EQ(mainButton()->text(), u"Verify restaurant");
    EXPECT_FALSE(mobile()->isEnabled());

    UrlRecorder browser;
    find<QPushButton>(QStringLiteral("loginRegister"))->click();
    EXPECT_EQ(browser.opened, QList<QUrl> { QUrl(QStringLiteral("https://localhost/register")) });

    restaurantId()->setText(QStringLiteral("DOVR202"));
    mainButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !screen.isBusy(); }));
    EXPECT_EQ(restaurantId()->text(), u"DOVR202");
    EXPECT_TRUE(restaurantId()->isInputEnabled());
    const auto messages = restaurantId()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const QLabel* label) {
        return label->text() == u"Restaurant ID is invalid or unavailable. Check it and try again.";
    }));
    EXPECT_EQ(tenant(), std::nullopt);

    // Enter in a box verifies too: the whole ID selects the restaurant.
    restaurantId()->setText(QStringLiteral("dovr2026"));
    QTest::keyClick(restaurantId()->box(3), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return tenant().has_value() && !screen.isBusy(); }));
    EXPECT_EQ(find<QLabel>(QStringLiteral("restaurantName"))->text(), u"Dovrenta Kitchen, Kochi");
    EXPECT_TRUE(mobile()->isEnabled());
    EXPECT_EQ(mainButton()->text(), u"Continue");
    EXPECT_FALSE(restaurantId()->isVisible());
}

// Types each character into whatever has the keyboard, as a person does.
void typeAtFocus(const QString& text)
{
    for (const QChar character : text) {
        QTest::keyClick(QApplication::focusWidget(), character.toLatin1());
    }
}

// The names of the controls that Tab (or Shift+Tab) reaches, `count` presses from where the keyboard is.
QStringList tabStops(int count, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QStringList stops;
    for (int press = 0; press < count; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        stops.append(QApplication::focusWidget()->objectName());
    }
    return stops;
}

TEST_F(LoginScreenTest, TheKeyboardAloneGoesFromTheRestaurantIdToTheCodeScreen)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    EXPECT_EQ(QApplication::focusWidget(), restaurantId()->box(0)) << "the ID takes what is typed at once";
    typeAtFocus(u"dovr2026"_qs);
    EXPECT_EQ(restaurantId()->text(), u"DOVR2026");
    EXPECT_EQ(QApplication::focusWidget(), restaurantId()->box(7));
    // In reading order: the ID, the two links, then the main button (the number waits for a restaurant).
    EXPECT_EQ(tabStops(3), (QStringList { u"loginDemo"_qs, u"loginRegister"_qs, u"loginMainButton"_qs }));
    EXPECT_EQ(tabStops(3, Qt::ShiftModifier),
        (QStringList { u"loginRegister"_qs, u"loginDemo"_qs, u"restaurant-id-7"_qs }));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return tenant().has_value() && !screen.isBusy(); }));
    EXPECT_EQ(QApplication::focusWidget(), mobile()) << "the next step's field, not the footer";
    EXPECT_EQ(tabStops(1), QStringList { u"loginMainButton"_qs });
    EXPECT_EQ(
        tabStops(2, Qt::ShiftModifier), (QStringList { u"phone-number"_qs, u"loginChangeRestaurant"_qs }));

    // Changing restaurant gives the keyboard back to the ID.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return !tenant().has_value() && !screen.isBusy(); }));
    EXPECT_EQ(QApplication::focusWidget(), restaurantId()->box(7)) << "the typed ID is still there";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return tenant().has_value() && !screen.isBusy(); }));
    ASSERT_EQ(QApplication::focusWidget(), mobile());
    typeAtFocus(u"9876543210"_qs);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return router.current().routeName() == u"otp"; }));
}

TEST_F(LoginScreenTest, WithoutAnAnswerTheIdIsNotCalledInvalid)
{
    session.sandbox.service().setUnreachable(true);
    restaurantId()->setText(QStringLiteral("DOVR2026"));
    mainButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !screen.isBusy(); }));
    QStringList lines;
    for (const QLabel* label : restaurantId()->findChildren<QLabel*>()) {
        lines.append(label->text());
    }
    EXPECT_TRUE(
        lines.contains(u"Cannot reach the Dovrenta service. Check the internet connection and try again."_qs))
        << lines.join(u'|').toStdString();
    EXPECT_FALSE(lines.contains(u"Restaurant ID is invalid or unavailable. Check it and try again."_qs));
    EXPECT_FALSE(tenant().has_value());
}

// The lines under the restaurant ID boxes.
QStringList restaurantLines(const RestaurantIdInput& input)
{
    QStringList lines;
    for (const QLabel* label : input.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            lines.append(label->text());
        }
    }
    return lines;
}

// Without a keyring (none runs, or its prompt was cancelled) nothing is sent
// and the sign-in says so instead of calling the ID invalid.
TEST_F(LoginScreenTest, AKeyringThatRefusesIsNamedAndNothingIsSent)
{
    const QString refusal
        = u"Credentials cannot be stored: the desktop keyring (Secret Service) is not available. "
          u"The prompt was dismissed."_qs;
    session.secrets->failWith(SecureStorageError(refusal));
    restaurantId()->setText(QStringLiteral("DOVR2026"));
    mainButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !screen.isBusy(); }));
    const QStringList lines = restaurantLines(*restaurantId());
    EXPECT_TRUE(lines.contains(refusal)) << lines.join(u'|').toStdString();
    EXPECT_FALSE(lines.contains(u"Restaurant ID is invalid or unavailable. Check it and try again."_qs));
    EXPECT_TRUE(session.sandbox.requestsTo(QStringLiteral("/tenants/resolve")).isEmpty());
    EXPECT_FALSE(tenant().has_value());

    // The refusal on screen follows a change of language; the keyring's own detail stays.
    test::runTask(session.container.read(appTranslationRepositoryProvider)->selectLocale(u"ta"_qs));
    const QString tamil = u"அனுமதிச் சான்றுகளைச் சேமிக்க முடியாது: டெஸ்க்டாப் கீரிங் "
                          u"கிடைக்கவில்லை. The prompt was dismissed."_qs;
    EXPECT_TRUE(test::waitUntil([&] { return restaurantLines(*restaurantId()).contains(tamil); }))
        << restaurantLines(*restaurantId()).join(u'|').toStdString();
}

// A discovery client that does not trust the sandbox's authority: its
// certificate is refused, as a wrong-host, expired, self-signed or
// intercepted one is.
class UntrustedServiceLoginScreenTest : public LoginScreenTest {
protected:
    UntrustedServiceLoginScreenTest()
        : LoginScreenTest({ tenantDiscoveryHttpClientProvider.overrideWith([](Ref&) {
            HttpClientSettings settings;
            settings.baseUrl = AppConfig::normalizeApiBaseUrl();
            settings.tls = QSslConfiguration::defaultConfiguration();
            return std::make_shared<HttpClient>(settings);
        }) })
    { }
};

TEST_F(UntrustedServiceLoginScreenTest, ARefusedCertificateIsNamedNeitherInvalidNorOutOfReach)
{
    restaurantId()->setText(QStringLiteral("DOVR2026"));
    mainButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !screen.isBusy(); }));
    const QStringList lines = restaurantLines(*restaurantId());
    EXPECT_TRUE(lines.contains(api_messages::serviceNotVerified())) << lines.join(u'|').toStdString();
    EXPECT_FALSE(lines.contains(
        u"Cannot reach the Dovrenta service. Check the internet connection and try again."_qs));
    EXPECT_FALSE(lines.contains(u"Restaurant ID is invalid or unavailable. Check it and try again."_qs));
    EXPECT_TRUE(session.sandbox.requestsTo(QStringLiteral("/tenants/resolve")).isEmpty())
        << "nothing was sent";
    EXPECT_FALSE(tenant().has_value());

    // The refusal on screen follows a change of language, without Verify pressed again.
    test::runTask(session.container.read(appTranslationRepositoryProvider)->selectLocale(u"hi"_qs));
    const QString hindi = translatedApiMessage(AppTranslations(u"hi"_qs), api_messages::serviceNotVerified());
    ASSERT_NE(hindi, api_messages::serviceNotVerified());
    EXPECT_TRUE(test::waitUntil([&] { return restaurantLines(*restaurantId()).contains(hindi); }))
        << restaurantLines(*restaurantId()).join(u'|').toStdString();
    EXPECT_EQ(session.sandbox.requestsTo(QStringLiteral("/tenants/resolve")).size(), 0);
}

TEST_F(LoginScreenTest, TheDemoOffersItsRolesInOrderAndARoleSignsIn)
{
    session.sandbox.service().setUnreachable(true);
    find<QPushButton>(QStringLiteral("loginDemo"))->click();
    EXPECT_TRUE(screen.isBusy());
    EXPECT_FALSE(find(QStringLiteral("loginDemo"))->isEnabled());
    EXPECT_TRUE(find(QStringLiteral("loginRegister"))->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return !screen.isBusy(); }));
    const auto messages = restaurantId()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
        [](const QLabel* label) { return label->text() == u"Demo is unavailable. Please retry."; }));

    session.sandbox.service().setUnreachable(false);
    find<QPushButton>(QStringLiteral("loginDemo"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return tenant().has_value() && !screen.isBusy(); }));
    EXPECT_EQ(demoRoleButtons(),
        (QStringList { u"Admin"_qs, u"Manager"_qs, u"Receptionist"_qs, u"Waiter"_qs, u"Table Runner"_qs,
            u"Chef"_qs, u"Delivery Agent"_qs, u"Cleaner"_qs }));
    EXPECT_FALSE(mobile()->isVisible());
    EXPECT_FALSE(mainButton()->isVisible());
    EXPECT_TRUE(find(QStringLiteral("loginChangeRestaurant"))->isVisible());

    const auto buttons = find(QStringLiteral("demoRoles"))->findChildren<QPushButton*>();
    buttons[0]->click();
    ASSERT_TRUE(test::waitUntil([&] { return session.container.read(authControllerProvider).has_value(); }));
    EXPECT_EQ(session.container.read(authControllerProvider)->role, AppRole::admin);
    EXPECT_NE(router.current().routeName(), u"login") << "the guard moves a signed-in user on";
}

TEST_F(LoginScreenTest, ContinueSendsTheNormalisedNumberAndOpensTheCodeScreenWithTheTypedOne)
{
    session.selectTenant(QStringLiteral("DOVR2026"));
    ASSERT_TRUE(mobile()->isEnabled());
    // Tab runs from the restaurant's line through the number to the main button.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    mobile()->setFocus();
    EXPECT_EQ(tabStops(1), QStringList { u"loginMainButton"_qs });
    EXPECT_EQ(
        tabStops(2, Qt::ShiftModifier), (QStringList { u"phone-number"_qs, u"loginChangeRestaurant"_qs }));

    // Too short: refused by the flow without a request.
    QTest::keyClicks(mobile(), QStringLiteral("98765"));
    QTest::keyClick(mobile(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return find(QStringLiteral("loginFlowError"))->isVisible(); }));
    EXPECT_TRUE(session.sandbox.requestsTo(QStringLiteral("/auth/phone-check")).isEmpty());
    EXPECT_EQ(router.current().routeName(), u"login");

    // While the flow works the button shows its ring and Enter does nothing more.
    session.sandbox.service().setOverride(QStringLiteral("/api/v1/auth/phone-check"),
        sandbox::ResponseOverride::delayed(std::chrono::milliseconds(300)));
    mobile()->setText(QStringLiteral("  +91 98765 43210 "));
    mainButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !mainButton()->isEnabled(); }));
    EXPECT_TRUE(mainButton()->text().isEmpty());
    EXPECT_TRUE(find(QStringLiteral("loginMainProgress"))->isVisible());
    EXPECT_TRUE(find(QStringLiteral("loginChangeRestaurant"))->isEnabled());
    QTest::keyClick(mobile(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return router.current().routeName() == u"otp"; }));
    const auto checks = session.sandbox.requestsTo(QStringLiteral("/auth/phone-check"));
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(checks[0].body, R"({"mobile_number":"9876543210"})");
    EXPECT_EQ(router.current().location.query.value(QStringLiteral("phone")), u"+91 98765 43210");
}

TEST_F(LoginScreenTest, ARefusedRestaurantFallsBackToTheIdBoxesWithItsLine)
{
    session.selectTenant(QStringLiteral("DOVR2026"));
    session.sandbox.service().setOverride(QStringLiteral("/api/v1/tenant/bootstrap"),
        sandbox::ResponseOverride::answer(sandbox::failureReply(403, 211, QStringLiteral("Suspended."))));
    mobile()->setText(QStringLiteral("9876543210"));
    mainButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !tenant().has_value() && restaurantId()->isVisible(); }));
    const auto messages = restaurantId()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const QLabel* label) {
        return label->text()
            == u"Restaurant access is unavailable. Verify again or contact your administrator.";
    }));
    EXPECT_TRUE(session.sandbox.requestsTo(QStringLiteral("/auth/phone-check")).isEmpty());
}

TEST_F(LoginScreenTest, ChangingRestaurantIsRefusedWhileAQueuedWriteWaits)
{
    session.selectTenant(QStringLiteral("DOVR2026"));
    const auto database = session.container.read(localDatabaseProvider);
    test::runTask(database->queuedApiActions().insert(QueuedApiActionsCompanion::insert(
        u"q-1"_qs, u"POST"_qs, u"/expenses"_qs, u"{}"_qs, QDateTime::currentDateTimeUtc())));
    mobile()->setText(QStringLiteral("98765"));

    find<QPushButton>(QStringLiteral("loginChangeRestaurant"))->click();
    auto* error = find<QLabel>(QStringLiteral("restaurantError"));
    ASSERT_TRUE(test::waitUntil([&] { return error->isVisible(); }));
    EXPECT_EQ(error->text(), u"Sync or resolve saved drafts before changing restaurants.");
    EXPECT_EQ(mobile()->text(), u"98765");
    EXPECT_TRUE(tenant().has_value());

    // Once the write has gone, the restaurant changes and the typed ID comes back.
    restaurantId()->setText(QStringLiteral("DOVR2026"));
    test::runTask(database->queuedApiActions().deleteAll());
    find<QPushButton>(QStringLiteral("loginChangeRestaurant"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return !tenant().has_value(); }));
    EXPECT_TRUE(mobile()->text().isEmpty());
    EXPECT_FALSE(error->isVisible());
    EXPECT_EQ(restaurantId()->text(), u"DOVR2026");
}

TEST_F(LoginScreenTest, ChangingRestaurantOffersToDiscardWritesRefusedForGood)
{
    session.selectTenant(QStringLiteral("DOVR2026"));
    const auto database = session.container.read(localDatabaseProvider);
    const QueueOwner asha { u"m-asha"_qs, u"Asha"_qs };
    test::storeQueuedWrite(*database,
        { u"q-1"_qs, u"POST"_qs, u"/expenses"_qs, QDateTime::currentDateTime(), asha, true,
            u"Amount is over the daily limit."_qs });
    auto* change = find<QPushButton>(QStringLiteral("loginChangeRestaurant"));

    dialogs->confirmAnswers = { false, true };
    change->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialogs->confirmations.size() == 1; }));
    const ConfirmationTexts& question = dialogs->confirmations[0];
    EXPECT_EQ(question.confirmLabel, u"Discard and change");
    EXPECT_TRUE(question.message.contains(u"Asha · An expense")) << question.message.toStdString();
    EXPECT_TRUE(question.message.contains(u"Amount is over the daily limit."));
    QTest::qWait(50);
    EXPECT_TRUE(tenant().has_value()) << "Cancel keeps the restaurant";

    const QString tenantId = tenant()->id();
    change->click();
    ASSERT_TRUE(test::waitUntil([&] { return !tenant().has_value(); }));
    EXPECT_TRUE(test::runTask(LocalDatabase::forTenant(tenantId)->queuedApiActions().select().get()).empty());
}

TEST_F(LoginScreenTest, ChangingRestaurantSaysWhoseWritesStillGoOut)
{
    session.selectTenant(QStringLiteral("DOVR2026"));
    const auto database = session.container.read(localDatabaseProvider);
    const QDateTime now = QDateTime::currentDateTime();
    test::storeQueuedWrite(
        *database, { u"q-1"_qs, u"POST"_qs, u"/expenses"_qs, now, QueueOwner { u"m-asha"_qs, u"Asha"_qs } });
    test::storeQueuedWrite(*database,
        { u"q-2"_qs, u"POST"_qs, u"/orders"_qs, now, QueueOwner { u"m-ravi"_qs, u"Ravi"_qs }, true,
            u"Refused."_qs });

    find<QPushButton>(QStringLiteral("loginChangeRestaurant"))->click();
    auto* error = find<QLabel>(QStringLiteral("restaurantError"));
    ASSERT_TRUE(test::waitUntil([&] { return error->isVisible(); }));
    EXPECT_EQ(error->text(), u"Changes of Asha (1) go out at their next sign-in here.");
    EXPECT_TRUE(dialogs->confirmations.isEmpty());
    EXPECT_TRUE(tenant().has_value());
}

TEST_F(LoginScreenTest, Screenshots)
{
    const auto shoot = [&](const char* name, ThemeBrightness brightness, int width) {
        AppTheme(brightness).apply(*qApp);
        screen.resize(width, 820);
        // The language list arrives meanwhile and the selector lays itself out again.
        QTest::qWait(50);
        auto* selector = screen.findChild<QWidget*>(QStringLiteral("appLanguageSelector"));
        EXPECT_TRUE(test::waitUntil([&] { return selector->sizeHint().height() > 0; })) << name;
        EXPECT_EQ(screen.isWideLayout(), width >= 900) << name;
        EXPECT_FALSE(test::saveWidgetPng(&screen, QString::fromLatin1(name)).isEmpty());
    };
    restaurantId()->setText(QStringLiteral("DOVR20"));
    shoot("login_no_restaurant_1280", ThemeBrightness::light, 1280);
    shoot("login_no_restaurant_899_dark", ThemeBrightness::dark, 899);
    session.selectTenant(QStringLiteral("DOVR2026"));
    mobile()->setText(QStringLiteral("98765 43210"));
    shoot("login_restaurant_1280", ThemeBrightness::light, 1280);
    shoot("login_restaurant_899", ThemeBrightness::light, 899);
    session.selectTenant(QStringLiteral("HALVRI01"));
    shoot("login_demo_1280", ThemeBrightness::light, 1280);
    shoot("login_demo_899", ThemeBrightness::light, 899);
}

} // namespace
} // namespace dovrenta

#include "login_screen_test.moc"
