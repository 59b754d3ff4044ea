#include "core/sync/app_lifecycle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <ctime>

namespace dovrenta {

namespace {

// How often the machine's sleep is looked for, and the least sleep that counts.
constexpr std::chrono::seconds sleepWatchInterval { 5 };
constexpr std::chrono::seconds leastSleep { 2 };

std::chrono::milliseconds clockReading(clockid_t clock)
{
    timespec reading {};
    clock_gettime(clock, &reading);
    return std::chrono::seconds(reading.tv_sec)
        + std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(reading.tv_nsec));
}

} // namespace

std::chrono::milliseconds GuiAppLifecycle::asleepSinceBoot()
{
    // The boot-time clock counts a suspension, the monotonic one does not.
    return clockReading(CLOCK_BOOTTIME) - clockReading(CLOCK_MONOTONIC);
}

void GuiAppLifecycle::checkSleep()
{
    const std::chrono::milliseconds asleep = asleepSinceBoot();
    const bool slept = asleep - asleep_ >= leastSleep;
    asleep_ = asleep;
    if (slept) {
        Q_EMIT resumed();
    }
}

GuiAppLifecycle::GuiAppLifecycle(QObject* parent)
    : AppLifecycle(parent)
{
    asleep_ = asleepSinceBoot();
    connect(&sleepWatch_, &QTimer::timeout, this, &GuiAppLifecycle::checkSleep);
    sleepWatch_.start(sleepWatchInterval);
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr) {
        return;
    }
    state_ = QGuiApplication::applicationState();
    application->installEventFilter(this);
    connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        const bool wasAway = state_ == Qt::ApplicationHidden || state_ == Qt::ApplicationSuspended;
        state_ = state;
        if (wasAway && state == Qt::ApplicationActive) {
            Q_EMIT resumed();
        }
    });
}

bool GuiAppLifecycle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange && watched->isWindowType()) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const auto* window = static_cast<QWindow*>(watched);
        if (change->oldState().testFlag(Qt::WindowMinimized)
            && !window->windowStates().testFlag(Qt::WindowMinimized)) {
            Q_EMIT resumed();
        }
    }
    return false;
}

} // namespace dovrenta

#include "moc_app_lifecycle.cpp"
