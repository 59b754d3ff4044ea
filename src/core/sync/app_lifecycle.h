#pragma once

#include <QObject>

namespace dovrenta {

// The application's lifecycle as the sync controller needs it: the moment the
// application comes back to the user after being away.
class AppLifecycle : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void resumed();
};

// Resumed when a top-level window comes back from being minimised, and when the
// application comes back from hidden or suspended. Moving the keyboard focus
// between windows (of this or another program) is no return.
class GuiAppLifecycle final : public AppLifecycle {
    Q_OBJECT

public:
    explicit GuiAppLifecycle(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Qt::ApplicationState state_ = Qt::ApplicationActive;
};

} // namespace dovrenta
