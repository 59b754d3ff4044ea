#include "core/sync/app_lifecycle.h"

#include <QGuiApplication>

namespace dovrenta {

GuiAppLifecycle::GuiAppLifecycle(QObject* parent) : AppLifecycle(parent)
{
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) {
                Q_EMIT resumed();
            }
        });
    }
}

} // namespace dovrenta
