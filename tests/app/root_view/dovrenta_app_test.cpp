#include "app/dovrenta_app.h"
#include "core/deeplink/app_link_intent_controller.h"
#include "core/deeplink/shared_location_intent_controller.h"
#include "core/feedback/root_navigator_key.h"
#include "features/tenant/application/tenant_controller.h"
#include "run_task.h"
#include "shared/router/router_view.h"
#include "shared/widgets/app_page.h"
#include "shared/widgets/offline_status_banner.h"
#include "support/fake_shell_services.h"
#include "support/shaping_warnings.h"
#include "support/themed_test.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

// Table links arrive in the test's hands.
class TestLinks : public AppLinkIntentController {
public:
    AppLinkIntentState build() override { return {}; }
    void receive(const QString& tableId) { setState({ tableId, state().revision + 1 }); }
};

// Shared locations arrive in the test's hands.
class TestSharedLocations : public SharedLocationIntentController {
public:
    SharedLocationIntentState build() override { return {}; }
    void receive(const QString& text) { setState({ sharedMapLocationFromText(text), state().sequence + 1 }); }
};

class DemoTenant : public TenantController {
public:
    TenantState build() override
    {
        return TenantConfiguration::fromJson(Json::parse(R"({
            "tenant": {"id": "3F2504E0-4F89-11D3-9A0C-0305E82C3301", "code": "HALVRI01", "name": "Halvri Demo",
                       "is_demo": true, "demo_roles": ["admin"]},
            "tenant_token": "tenant-token", "api_base_url": "https://demo.dovrenta.test/api/v1",
            "expires_at": "2099-02-01T12:00:00Z"})"),
            QStringLiteral("dovrenta.test"));
    }
};

// The application applies its theme: the next test starts unthemed.
class DovrentaAppTest : public test::ThemedTest {
protected:
    explicit DovrentaAppTest(std::vector<Override> overrides = {})
        : container(withLinks(std::move(overrides)))
    { }

    static std::vector<Override> withLinks(std::vector<Override> overrides)
    {
        overrides.push_back(
            appLinkIntentControllerProvider.overrideWith([] { return std::make_unique<TestLinks>(); }));
        overrides.push_back(sharedLocationIntentControllerProvider.overrideWith(
            [] { return std::make_unique<TestSharedLocations>(); }));
        for (Override& shellState : test::shellStateInTestHands()) {
            overrides.push_back(std::move(shellState));
        }
        return overrides;
    }

    std::unique_ptr<DovrentaApp> start()
    {
        auto app = std::make_unique<DovrentaApp>(shell);
        app->resize(1280, 720);
        app->show();
        return app;
    }

    TestLinks& links()
    {
        return static_cast<TestLinks&>(container.read(appLinkIntentControllerProvider.notifier()));
    }
    TestSharedLocations& sharedLocations()
    {
        return static_cast<TestSharedLocations&>(
            container.read(sharedLocationIntentControllerProvider.notifier()));
    }
    QString shownRoute() const { return router.current().routeName().value_or(QString()); }

    ProviderContainer container;
    test::FakeShellServices shell { container, router };
    AppRouter router { test::guardOver(container) };
};

TEST_F(DovrentaAppTest, ATableLinkWaitsForSignInAndOpensOncePerNewUser)
{
    auto app = start();
    EXPECT_EQ(appRootNavigatorKey.currentWidget(), app->navigator());
    EXPECT_EQ(shownRoute(), u"splash");

    links().receive(QStringLiteral("t-7"));
    EXPECT_EQ(shownRoute(), u"login");
    EXPECT_EQ(container.read(appLinkIntentControllerProvider).tableId, u"t-7");

    shell.setUser(test::shellUser(AppRole::admin));
    EXPECT_EQ(shownRoute(), u"tableDetails");
    EXPECT_EQ(router.current().pathParameters.value(u"tableId"_qs), u"t-7");
    EXPECT_FALSE(container.read(appLinkIntentControllerProvider).tableId) << "opened links are cleared";
    EXPECT_TRUE(qobject_cast<AppPage*>(app->navigator()->currentPage()));

    // The same link twice opens the table twice; a refreshed record of the same user reopens nothing.
    router.go(RouteNames::tables);
    links().receive(QStringLiteral("t-7"));
    EXPECT_EQ(shownRoute(), u"tableDetails");
    router.go(RouteNames::tables);
    shell.setUser(test::shellUser(AppRole::admin, std::nullopt, QStringLiteral("Renamed")));
    EXPECT_EQ(shownRoute(), u"tables");
}

TEST_F(DovrentaAppTest, ASharedLocationWaitsForSignInAndOpensThePickerForAnAgentAndThePosForOthers)
{
    auto app = start();
    const QString text = QStringLiteral("https://maps.example/@9.9816,76.2999,17z");
    sharedLocations().receive(text);
    EXPECT_EQ(shownRoute(), u"login");
    EXPECT_TRUE(container.read(sharedLocationIntentControllerProvider).location)
        << "kept until someone signs in";

    shell.setUser(test::shellUser(AppRole::deliveryAgent,
        QStringList { u"orders.update_delivery_location"_qs, u"orders.view_own_delivery"_qs }));
    EXPECT_EQ(shownRoute(), u"sharedLocationOrderPicker");
    EXPECT_EQ(router.current().extraAs<SharedMapLocation>(), sharedMapLocationFromText(text));
    EXPECT_EQ(container.read(sharedLocationIntentControllerProvider),
        (SharedLocationIntentState { std::nullopt, 1 }))
        << "an opened location is cleared";

    // The next location opens in the POS for a back-office role.
    shell.setUser(test::shellUser(AppRole::admin));
    sharedLocations().receive(u"geo:9.98,76.29"_qs);
    EXPECT_EQ(shownRoute(), u"pos");
    EXPECT_EQ(router.current().extraAs<SharedMapLocation>(), sharedMapLocationFromText(u"geo:9.98,76.29"_qs));
    EXPECT_FALSE(container.read(sharedLocationIntentControllerProvider).location);
}

TEST_F(DovrentaAppTest, NormalTenantsShowNoDemoBannerAndThePermissionRequestRunsOnce)
{
    auto app = start();
    EXPECT_FALSE(app->demoBanner()->isVisible());
    ASSERT_TRUE(test::waitUntil([&] { return shell.permissionRequests == 1; }));
    app->hide();
    app->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(shell.permissionRequests, 1);

    // The offline banner follows the sync state.
    EXPECT_FALSE(app->offlineBanner()->notice()->isVisible());
    shell.offline = { .isOffline = true };
    Q_EMIT shell.statusChanged();
    EXPECT_TRUE(app->offlineBanner()->notice()->isVisible());
}

// The stored language that arrives at start, and each language chosen later:
// the application's font puts the language's family first before any text of
// the language is measured or drawn, on the start page, the sign-in page and
// a page with the sidebar, so that no text is shaped by a family without its
// script first.
TEST_F(DovrentaAppTest, EveryTextOfANewLanguageIsShapedWithTheLanguagesFamilyFirst)
{
    test::ShapingWarnings warnings;
    auto app = start();
    QStringList found;
    const auto choose = [&](const char* language) {
        shell.setTexts(AppTranslations(QString::fromLatin1(language)));
        QCoreApplication::processEvents();
        app->grab();
        for (const QString& message : warnings.take()) {
            found.append(shownRoute() + u' ' + QString::fromLatin1(language) + u": " + message);
        }
    };
    choose("bn");
    router.go(RouteNames::login);
    for (const char* language : { "hi", "ta", "ml", "en", "bn" }) {
        choose(language);
    }
    shell.setUser(test::shellUser(AppRole::superAdmin));
    router.go(RouteNames::adminDashboard);
    for (const char* language : { "ta", "en", "hi", "ml", "bn", "en" }) {
        choose(language);
    }
    EXPECT_EQ(found, QStringList());
}

class DemoDovrentaAppTest : public DovrentaAppTest {
protected:
    DemoDovrentaAppTest()
        : DovrentaAppTest(
            { tenantControllerProvider.overrideWith([] { return std::make_unique<DemoTenant>(); }) })
    { }
};

TEST_F(DemoDovrentaAppTest, ADemoTenantShowsTheDemoBannerOnEveryPageFromSignIn)
{
    auto app = start();
    router.go(RouteNames::login);
    EXPECT_TRUE(app->demoBanner()->isVisible());
    EXPECT_EQ(app->demoBanner()->text(), QString::fromUtf8(DovrentaApp::demoBannerText));
    shell.setUser(test::shellUser(AppRole::admin));
    router.go(RouteNames::kitchen);
    EXPECT_TRUE(app->demoBanner()->isVisible());
    EXPECT_LT(app->demoBanner()->geometry().bottom(), app->navigator()->geometry().top() + 1);
}

} // namespace
} // namespace dovrenta
