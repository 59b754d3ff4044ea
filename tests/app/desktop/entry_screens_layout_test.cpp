// Every screen there is, in each of its steps, shown as a desktop shows it:
// in the five built-in languages at the two widths layouts are checked at,
// and as screenshots at two window sizes in both themes and in Tamil. Each
// must show all of its text and a visible focus on every control; the sign-in
// and code screens must be usable from the keyboard alone.
#include "app/feature_screens.h"
#include "app/route_screens.h"
#include "core/localization/app_localization_providers.h"
#include "core/sync/app_sync_controller.h"
#include "core/utils/clock.h"
#include "fake_clock.h"
#include "features/auth/application/auth_flow_controller.h"
#include "features/settings/presentation/settings_tabs.h"
#include "features/tenant/application/tenant_controller.h"
#include "http_session_fixture.h"
#include "layout_check.h"
#include "run_task.h"
#include "shared/theme/app_theme.h"
#include "support/fake_dialogs.h"
#include "support/fake_shell_services.h"
#include "support/themed_test.h"
#include "widget_snapshot.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace dovrenta {
namespace {

using test::runTask;
using test::waitUntil;

const char* const languages[] = { "en", "ml", "hi", "ta", "bn" };
const QString sampleRestaurant = QStringLiteral("DOVR2026");
const QString demoRestaurant = QStringLiteral("HALVRI01");
const QString receptionist = QStringLiteral("9847000008");
const QString sampleAdmin = QStringLiteral("9847000002");

// A sync state in the test's hands: no timer, no pulls. Every resource counts
// as pulled just now, so that no screen asks for a pull; the test's clock stands
// still, so none grows stale however long a loaded machine takes. (It has none
// of the controller's services: a pull would have nothing to ask.)
class QuietSyncController : public AppSyncController {
public:
    AppSyncState build() override
    {
        AppSyncState state;
        for (const SyncResource resource : allSyncResources) {
            state.resources[resource] = { .lastSyncedAt = Clock::current().now(), .hasSyncedOnce = true };
        }
        return state;
    }
};

// One screen in one of its steps: how to reach the step, and the screen.
struct ScreenStep {
    const char* name;
    std::function<void()> prepare;
    std::function<QWidget*()> build;
};

class EntryScreensLayoutTest : public test::ThemedTest {
protected:
    // Shows `screen` as the active window at that size, once its work has settled.
    std::unique_ptr<QWidget> show(QWidget* screen, QSize size)
    {
        std::unique_ptr<QWidget> shown(screen);
        shown->resize(size);
        shown->show();
        QApplication::setActiveWindow(shown.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(shown.get()));
        QTest::qWait(50);
        return shown;
    }

    void signOut()
    {
        session.container.read(authFlowProvider.notifier()).reset();
        if (shell.user()) {
            runTask(session.container.read(authControllerProvider.notifier()).signOut());
        }
        if (session.container.read(tenantControllerProvider)) {
            runTask(session.container.read(tenantControllerProvider.notifier()).changeRestaurant());
        }
    }

    QWidget* atRoute(const QString& route, const RouteParameters& query = {})
    {
        router.go(route, {}, query);
        QWidget* screen = buildFeatureScreen(shell, router.current());
        return screen != nullptr ? screen : buildRouteScreen(shell, router.current());
    }

    // The steps of the entry flow, and the screens behind it.
    std::vector<ScreenStep> steps()
    {
        std::vector<ScreenStep> all {
            { "splash", [this] { signOut(); }, [this] { return atRoute(RouteNames::splash); } },
            { "login", [this] { signOut(); }, [this] { return atRoute(RouteNames::login); } },
            { "login_restaurant",
                [this] {
                    signOut();
                    session.selectTenant(sampleRestaurant);
                },
                [this] { return atRoute(RouteNames::login); } },
            { "login_demo",
                [this] {
                    signOut();
                    session.selectTenant(demoRestaurant);
                },
                [this] { return atRoute(RouteNames::login); } },
            { "otp",
                [this] {
                    signOut();
                    session.selectTenant(sampleRestaurant);
                    runTask(session.container.read(authFlowProvider.notifier()).startLogin(receptionist));
                },
                [this] {
                    return atRoute(RouteNames::otp, { { QStringLiteral("phone"), receptionist } });
                } },
            { "profile", [this] { signInAsAdmin(); }, [this] { return atRoute(RouteNames::adminProfile); } },
            { "profile_edit", [this] { signInAsAdmin(); },
                [this] { return atRoute(RouteNames::adminProfileEdit); } },
            { "frame", [this] { signInAsAdmin(); }, [this] { return atRoute(RouteNames::adminDashboard); } },
            { "help", [this] { signInAsAdmin(); }, [this] { return atRoute(RouteNames::help); } },
            { "staff_form", [this] { signInAsAdmin(); },
                [this] { return atRoute(RouteNames::agentCreate); } },
            { "employees", [this] { signInAsAdmin(); }, [this] { return atRoute(RouteNames::employees); } },
            { "assign_agent", [this] { signInAsAdmin(); },
                [this] { return atRoute(RouteNames::assignAgent); } },
        };
        for (const SettingsTabRow& tab : settingsTabRows()) {
            all.push_back({ tab.label, [this] { signInAsAdmin(); },
                [this, route = tab.routeName] { return atRoute(route); } });
        }
        return all;
    }

    // Signed in with a session of the service's own, which lasts: the test's
    // clock stands still however long the machine takes.
    void signInAsAdmin()
    {
        if (!session.container.read(tenantControllerProvider)) {
            session.selectTenant(sampleRestaurant);
        }
        session.signIn(sampleAdmin);
        shell.setUser(test::shellUser(AppRole::admin));
    }

    // The paths of the requests logged from `first` on that the service took
    // as from nobody signed in.
    QStringList requestsWithoutSession(qsizetype first)
    {
        const QList<sandbox::SandboxRequest>& logged = session.sandbox.service().requestLog().entries();
        QStringList refused;
        for (qsizetype index = first; index < logged.size(); ++index) {
            if (session.sandbox.service().sessions().callerOf(logged.at(index)).staff == nullptr) {
                refused.append(logged.at(index).path);
            }
        }
        return refused;
    }

    test::FakeClock clock;
    std::shared_ptr<test::FakeDialogs> dialogs = std::make_shared<test::FakeDialogs>();
    test::SessionFixture session { 0, std::nullopt,
        { dialogsProvider.overrideWithValue(dialogs),
            availableAppLanguagesProvider.overrideWith(
                [](Ref&) -> QCoro::Task<QList<AppLanguage>> { co_return builtInAppLanguages(); }),
            appSyncControllerProvider.overrideWith([] { return std::make_unique<QuietSyncController>(); }),
            activeTranslationsProvider.overrideWith(
                [](Ref& ref) { return ref.watch(test::testTextsProvider); }) } };
    test::FakeShellServices shell { session.container, router };
    AppRouter router { test::guardOver(session.container) };
};

TEST(LayoutCheckTest, FindsCutTextsAndControlsThatHideTheirFocus)
{
    QWidget window;
    window.resize(400, 300);
    auto* cut = new QLabel(QStringLiteral("A label far too long for its forty pixels"), &window);
    cut->setGeometry(10, 10, 40, 20);
    auto* elided = new QLabel(QStringLiteral("Elided on purpose, as long as it likes"), &window);
    elided->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    elided->setGeometry(10, 40, 40, 20);
    auto* plain = new QPushButton(QStringLiteral("Plain"), &window);
    plain->setObjectName(QStringLiteral("plain"));
    plain->setStyleSheet(QStringLiteral("QPushButton { border: none; background: #eee; }"));
    plain->setGeometry(10, 80, 120, 40);
    auto* ringed = new QPushButton(QStringLiteral("Ringed"), &window);
    ringed->setStyleSheet(QStringLiteral("QPushButton { border: none; background: #eee; }"
                                         "QPushButton:focus { border: 2px solid #153d30; }"));
    ringed->setGeometry(10, 140, 120, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    EXPECT_EQ(test::layoutFaults(&window),
        (QStringList { u"text does not fit: A label far too long for its forty pixels"_qs,
            u"no visible focus: QPushButton \"plain\""_qs }));
}

// A card shown a moment ago and then filled, as a failed load shows its card,
// is measured as its layout will place it, before anything of it is painted.
TEST(LayoutCheckTest, MeasuresACardShownJustNowAsItsLayoutPlacesIt)
{
    QWidget window;
    window.resize(600, 200);
    auto* column = new QVBoxLayout(&window);
    auto* card = new QWidget;
    auto* row = new QHBoxLayout(card);
    auto* message = new QLabel;
    message->setWordWrap(true);
    row->addWidget(message, 1);
    auto* retry = new QPushButton;
    row->addWidget(retry);
    card->hide();
    column->addWidget(card);
    column->addStretch();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    card->show();
    message->setText(QStringLiteral("The figures could not be loaded."));
    retry->setText(QStringLiteral("A long label that asks to try again"));
    EXPECT_EQ(test::clippedTextsOf(&window), QStringList());
}

// A page may move a control to another window while the check looks at the
// one before it (a row taken into a sheet): what has left is not looked at.
TEST(LayoutCheckTest, AControlThatLeavesTheWindowMeanwhileIsNotLookedAt)
{
    const QString ringed = QStringLiteral("QPushButton { border: none; background: #eee; }"
                                          "QPushButton:focus { border: 2px solid #153d30; }");
    QWidget elsewhere;
    elsewhere.resize(200, 100);
    QWidget window;
    window.resize(400, 200);
    auto* column = new QVBoxLayout(&window);
    auto* first = new QPushButton(QStringLiteral("First"));
    first->setStyleSheet(ringed);
    column->addWidget(first);
    auto* leaving = new QPushButton(QStringLiteral("Leaving"));
    leaving->setStyleSheet(ringed);
    column->addWidget(leaving);
    // Armed once the window is active: the check's own look at the first button moves the other.
    bool armed = false;
    QObject::connect(qApp, &QApplication::focusChanged, &window, [&](QWidget*, QWidget* now) {
        if (armed && now == first) {
            QTimer::singleShot(0, &elsewhere, [&elsewhere, leaving] {
                leaving->setParent(&elsewhere);
                leaving->show();
            });
        }
    });
    elsewhere.show();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    armed = true;
    EXPECT_EQ(test::layoutFaults(&window), QStringList());
    EXPECT_EQ(leaving->parentWidget(), &elsewhere);
}

TEST_F(EntryScreensLayoutTest, EveryScreenFitsAndShowsItsFocusInEveryLanguage)
{
    AppTheme(ThemeBrightness::light).apply(*qApp);
    for (const ScreenStep& step : steps()) {
        step.prepare();
        for (const char* language : languages) {
            shell.setTexts(AppTranslations(QString::fromLatin1(language)));
            for (const int width : { 900, 1280 }) {
                SCOPED_TRACE(std::string(step.name) + " " + language + " " + std::to_string(width));
                const qsizetype sent = session.sandbox.service().requestLog().size();
                auto screen = show(step.build(), QSize(width, 800));
                EXPECT_EQ(test::layoutFaults(screen.get()), QStringList());
                // A signed-in screen loads in a session that lasts, not behind a failure.
                if (shell.user()) {
                    EXPECT_EQ(requestsWithoutSession(sent), QStringList());
                }
            }
        }
    }
}

TEST_F(EntryScreensLayoutTest, ScreenshotsOfTheEntryScreensAndTheFrame)
{
    const struct {
        const char* name;
        ThemeBrightness brightness;
        const char* language;
    } looks[] = {
        { "light", ThemeBrightness::light, "en" },
        { "dark", ThemeBrightness::dark, "en" },
        { "tamil", ThemeBrightness::light, "ta" },
    };
    for (const auto& look : looks) {
        AppTheme(look.brightness).apply(*qApp);
        for (const ScreenStep& step : steps()) {
            step.prepare();
            shell.setTexts(AppTranslations(QString::fromLatin1(look.language)));
            for (const QSize size : { QSize(1280, 720), QSize(1920, 1080) }) {
                const QString name = QStringLiteral("desktop_%1_%2_%3x%4")
                                         .arg(QString::fromLatin1(step.name), QString::fromLatin1(look.name))
                                         .arg(size.width())
                                         .arg(size.height());
                SCOPED_TRACE(name.toStdString());
                const qsizetype sent = session.sandbox.service().requestLog().size();
                auto screen = show(step.build(), size);
                // The picture first: the check scrolls each control into view.
                EXPECT_FALSE(test::saveWidgetPng(screen.get(), name).isEmpty());
                EXPECT_EQ(test::layoutFaults(screen.get()), QStringList());
                if (shell.user()) {
                    EXPECT_EQ(requestsWithoutSession(sent), QStringList());
                }
            }
        }
    }
}

} // namespace
} // namespace dovrenta
