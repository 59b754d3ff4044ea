/*
 * Drives a real HostWindow over two application bundles and checks its visibility, content view
 * and host channels. The window tests build it from an EngineProject and the fixture's platform,
 * call create once, and look further into the engine only when that returned true, since
 * engineView is null after a failed create. The last test needs no window: it collects the
 * platform's log lines in a namespace-wide list through a temporary Qt message handler.
 */
#include "host/host_log.h"
#include "host/host_window.h"
#include "host/posix_host_platform.h"
#include "run_task.h"
#include "widget_snapshot.h"

#include <QLoggingCategory>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace dovrenta::host {
namespace {

// With this bundle the first frame is there when create returns, while the fixture bundle below
// draws its own on a later turn; the first two tests depend on that difference.
const QString appDataFolder = QStringLiteral(DOVRENTA_APP_DATA_DIR);
const QString fixtureDataFolder = QStringLiteral(DOVRENTA_FIXTURE_DATA_DIR);

class HostWindowTest : public testing::Test {
protected:
    // As a fixture member the platform outlives the window, which is a local of the test body.
    PosixHostPlatform platform { QStringLiteral("TestAppMutex") };
};

TEST_F(HostWindowTest, TheApplicationBuildsItsRootViewInTheWindowWhichShowsOnItsFirstFrame)
{
    HostWindow window(EngineProject { appDataFolder, {} }, platform);
    ASSERT_TRUE(window.create(QStringLiteral("Dovrenta"), QPoint(10, 10), QSize(1280, 720)));

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Dovrenta"));
    EXPECT_EQ(window.pos(), QPoint(10, 10));
    EXPECT_EQ(window.size(), QSize(1280, 720));
    ASSERT_TRUE(window.engineView());
    QWidget& contentView = window.engineView()->contentView();
    EXPECT_EQ(contentView.parentWidget(), &window);
    EXPECT_EQ(contentView.geometry(), window.rect());
    // The window is up at once; the root view is built into it on a later turn.
    EXPECT_TRUE(window.engineView()->engine().hasFirstFrame());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(
        test::waitUntil([&] { return contentView.findChild<QWidget*>(QStringLiteral("dovrentaApp")); }));
    test::saveWidgetPng(&window, QStringLiteral("host_window_root_view"));
}

TEST_F(HostWindowTest, TheWindowStaysHiddenUntilTheApplicationsFirstFrame)
{
    HostWindow window(EngineProject { fixtureDataFolder, {} }, platform);
    ASSERT_TRUE(window.create(QStringLiteral("Dovrenta"), QPoint(10, 10), QSize(1280, 720)));
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(test::waitUntil([&] { return window.isVisible(); }));
}

TEST_F(HostWindowTest, TheHostAnswersItsTwoChannelsAndNoOther)
{
    HostWindow window(
        EngineProject { appDataFolder, { QStringLiteral("--x"), QStringLiteral("dovrenta://table/1") } },
        platform);
    ASSERT_TRUE(window.create(QStringLiteral("Dovrenta"), QPoint(10, 10), QSize(1280, 720)));
    const auto& registry = window.engineView()->engine().channels();
    const auto ask = [&](const QString& channel, const QString& method) {
        // Calling from the application's side makes the host's handlers answer, as for a call by
        // the application itself.
        return test::runTask(MethodChannel(registry, channel, ChannelSide::Application).invokeMethod(method));
    };
    // The first link argument went out as "appLink" at once, so none is pending.
    EXPECT_EQ(ask(QStringLiteral("online.brasvella/app_link"), QStringLiteral("getInitialAppLink")),
        MethodResult::success());
    EXPECT_EQ(
        ask(QStringLiteral("dovrenta/branding"), QStringLiteral("setWindowIcon")), MethodResult::success());
    // A channel the host does not serve must be told apart from an empty success, which is what
    // the two calls above give.
    EXPECT_TRUE(
        ask(QStringLiteral("online.brasvella/shared_location"), QStringLiteral("getInitialSharedLocation"))
            .isNotImplemented());

    window.deliverAppLink(QStringLiteral("dovrenta://table/2")); // goes out as "appLink", too
    EXPECT_EQ(ask(QStringLiteral("online.brasvella/app_link"), QStringLiteral("getInitialAppLink")),
        MethodResult::success());
}

TEST_F(HostWindowTest, BringingToTheFrontRestoresAMinimisedWindow)
{
    HostWindow window(EngineProject { appDataFolder, {} }, platform);
    ASSERT_TRUE(window.create(QStringLiteral("Dovrenta"), QPoint(10, 10), QSize(1280, 720)));
    window.showMinimized();
    // Without this check a failed showMinimized would let the test pass with bringToFront doing
    // nothing.
    ASSERT_TRUE(window.isMinimized());
    window.bringToFront();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(HostWindowTest, AWindowWithoutTheApplicationIsNotCreated)
{
    HostWindow window(EngineProject { QStringLiteral("/nonexistent/data"), {} }, platform);
    EXPECT_FALSE(window.create(QStringLiteral("Dovrenta"), QPoint(10, 10), QSize(1280, 720)));
    EXPECT_FALSE(window.engineView());
    EXPECT_FALSE(window.isVisible());
}

// The host's notes on the platform name this system, not another one.
QStringList hostDebugLines;

// Qt takes a plain function pointer, so the lines go to the list above and not into a capture.
// Categories are compared as text, since == on two const char pointers compares addresses.
// Messages of other categories are dropped while this handler is installed.
void keepHostDebugLine(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (QLatin1String(context.category) == QLatin1String(lcHost().categoryName())) {
        hostDebugLines.append(message);
    }
}

TEST_F(HostWindowTest, ThePlatformsNotesNameNoOtherSystem)
{
    QLoggingCategory::setFilterRules(QStringLiteral("dovrenta.host.debug=true"));
    hostDebugLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepHostDebugLine);
    platform.attachConsole();
    platform.enterComApartment();
    platform.leaveComApartment();
    // Restored before the assertions: a failing ASSERT returns from the test and would leave the
    // handler installed for later ones.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    // One line for each of the three calls; with an empty list the loop below would check nothing
    // and pass.
    ASSERT_EQ(hostDebugLines.size(), 3) << hostDebugLines.join(u'\n').toStdString();
    for (const QString& line : hostDebugLines) {
        for (const char* otherSystem : { "Windows", "COM", "Android" }) {
            EXPECT_FALSE(line.contains(QLatin1String(otherSystem))) << line.toStdString();
        }
    }
}

} // namespace
} // namespace dovrenta::host
