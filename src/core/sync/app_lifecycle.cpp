#include "core/sync/app_lifecycle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace dovrenta {

GuiAppLifecycle::GuiAppLifecycle(QObject* parent)
    : AppLifecycle(parent)
{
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
