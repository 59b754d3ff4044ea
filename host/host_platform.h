#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class QWidget;

namespace dovrenta::host {

// What the host needs of the operating system: the per-user single-instance
// guard and the hand-over of links between instances, the console, the COM
// apartment and the title bar that follows the user's light or dark theme.
class HostPlatform : public QObject {
    Q_OBJECT

public:
    enum class InstanceClaim {
        First, // this process is the one instance; it now receives hand-overs
        AlreadyRunning, // another instance of the same user holds the guard
        Failed, // the guard could not be had
    };

    using QObject::QObject;

    // Claims the guard for as long as this object lives.
    virtual InstanceClaim claimSingleInstance() = 0;

    // In a later start: hands `link` (if any) to the running instance and brings
    // its window to the front. Resolves false when the running instance could not
    // be reached; the link is then lost.
    virtual QCoro::Task<bool> forwardToRunningInstance(std::optional<QString> link) = 0;

    // Gives the program a console for its output where the system needs one.
    virtual void attachConsole() = 0;
    virtual void enterComApartment() = 0;
    virtual void leaveComApartment() = 0;
    // Makes the window's title bar follow the user's app theme.
    virtual void applySystemDarkMode(QWidget& window) = 0;

Q_SIGNALS:
    // A later start handed over a link (already checked to look like one).
    void appLinkHandedOver(const QString& link);
    // A later start asked for the window to come to the front.
    void bringToFrontRequested();
};

} // namespace dovrenta::host
