#pragma once

#include <QObject>

namespace dovrenta {

// The application's lifecycle as the sync controller needs it: the moment the
// application becomes active again.
class AppLifecycle : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void resumed();
};

// Resumed whenever the GUI application becomes active (Qt::ApplicationActive).
class GuiAppLifecycle final : public AppLifecycle {
    Q_OBJECT

public:
    explicit GuiAppLifecycle(QObject* parent = nullptr);
};

} // namespace dovrenta
