/*
 * Runs the program from the single-instance claim to the exit code. The claim decides the path: a
 * failed one ends with 1, a second start passes on its first link and ends with 0, and the first
 * instance creates its window and stays in the event loop until that window closes.
 */
#include "host/host_program.h"

#include "host/command_line.h"
#include "host/host_platform.h"
#include "host/host_window.h"

#include <QCoreApplication>

namespace dovrenta::host {

namespace {

const QString windowTitle = QStringLiteral("Dovrenta");
constexpr QPoint windowOrigin(10, 10);
constexpr QSize windowSize(1280, 720);

// A later start: hand over the first link and end, whatever came of it.
int handOverToRunningInstance(HostPlatform& platform, const QStringList& arguments)
{
    auto forwarding = platform.forwardToRunningInstance(firstAppLink(arguments));
    // A task that has already finished must not lead to exec(): an exit() called before the loop
    // starts would not stop it.
    if (!forwarding.isReady()) {
        QCoro::connect(
            std::move(forwarding), QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    return 0;
}

// The window is a local, so the application in it is gone before runHost() leaves the apartment.
int runWindow(HostPlatform& platform, const QStringList& arguments, const QString& dataFolder)
{
    HostWindow window(EngineProject { dataFolder, arguments }, platform);
    if (!window.create(windowTitle, windowOrigin, windowSize)) {
        return 1;
    }
    // Handed-over links reach the window only from here on, when create() has opened its link
    // channel.
    QObject::connect(&platform, &HostPlatform::appLinkHandedOver, &window, &HostWindow::deliverAppLink);
    QObject::connect(&platform, &HostPlatform::bringToFrontRequested, &window, &HostWindow::bringToFront);
    QObject::connect(&window, &HostWindow::closed, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    return 0;
}

} // namespace

int runHost(HostPlatform& platform, const QStringList& arguments, const QString& dataFolder)
{
    switch (platform.claimSingleInstance()) {
    case HostPlatform::InstanceClaim::Failed:
        return 1;
    case HostPlatform::InstanceClaim::AlreadyRunning:
        return handOverToRunningInstance(platform, arguments);
    case HostPlatform::InstanceClaim::First:
        break;
    }
    platform.attachConsole();
    platform.enterComApartment();
    const int exitCode = runWindow(platform, arguments, dataFolder);
    platform.leaveComApartment();
    return exitCode;
}

} // namespace dovrenta::host
