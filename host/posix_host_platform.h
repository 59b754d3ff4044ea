#pragma once

#include "host/hand_over_server.h"
#include "host/host_platform.h"

#include <QLockFile>

#include <memory>

namespace dovrenta::host {

// The host's platform on Linux and other POSIX systems. The single-instance
// guard is a lock file in the user's private runtime folder (userRuntimeFolder());
// the running instance listens on a local socket of the same name beside it,
// which only the same user can reach, and later starts hand their link over
// through it. The console, the COM apartment and the dark title bar are Windows
// matters: nothing to do here.
class PosixHostPlatform final : public HostPlatform {
    Q_OBJECT

public:
    static constexpr char defaultInstanceName[] = "BrasvellaAppMutex";

    // An empty `runtimeFolder` means the user's private runtime folder.
    explicit PosixHostPlatform(
        QString instanceName = QString::fromLatin1(defaultInstanceName), QString runtimeFolder = {});
    ~PosixHostPlatform() override;

    InstanceClaim claimSingleInstance() override;
    QCoro::Task<bool> forwardToRunningInstance(std::optional<QString> link) override;
    void attachConsole() override;
    void enterComApartment() override;
    void leaveComApartment() override;
    void applySystemDarkMode(QWidget& window) override;

    QString socketPath() const;

private:
    QString instanceName_;
    QString runtimeFolder_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<HandOverServer> server_;
};

} // namespace dovrenta::host
