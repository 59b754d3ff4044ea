#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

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

// Resumed when a top-level window comes back from being minimised, when the
// application comes back from hidden or suspended, and when the machine wakes
// from sleep (seen by the time the system clock counted asleep growing between
// two looks, every few seconds). Moving the keyboard focus between windows (of
// this or another program) is no return.
class GuiAppLifecycle final : public AppLifecycle {
    Q_OBJECT

public:
    explicit GuiAppLifecycle(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The time the machine has spent asleep since it started.
    static std::chrono::milliseconds asleepSinceBoot();
    void checkSleep();

    Qt::ApplicationState state_ = Qt::ApplicationActive;
    QTimer sleepWatch_;
    std::chrono::milliseconds asleep_ { 0 };
};

} // namespace dovrenta
