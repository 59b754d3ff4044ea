/*
 * Implements the platform interface with a lock file and a local socket in the user's runtime
 * folder. claimSingleInstance() settles the role: the lock's holder starts a HandOverServer and
 * passes its signals on as its own, while a later start sends its link with
 * forwardToRunningInstance(). Both sides derive the path from socketPath(), so they meet only with
 * the same instance name and folder.
 */
#include "host/posix_host_platform.h"

#include "host/hand_over_client.h"
#include "host/host_log.h"
#include "host/runtime_folder.h"

#include <QDir>

namespace dovrenta::host {

// An empty folder argument selects userRuntimeFolder(); if that is empty too, the claim fails
// later.
PosixHostPlatform::PosixHostPlatform(QString instanceName, QString runtimeFolder)
    : instanceName_(std::move(instanceName))
    , runtimeFolder_(runtimeFolder.isEmpty() ? userRuntimeFolder() : std::move(runtimeFolder))
{ }

PosixHostPlatform::~PosixHostPlatform() = default;

QString PosixHostPlatform::socketPath() const
{
    return QDir(runtimeFolder_).filePath(instanceName_);
}

HostPlatform::InstanceClaim PosixHostPlatform::claimSingleInstance()
{
    if (runtimeFolder_.isEmpty()) {
        qCWarning(lcHost) << "No runtime folder for the single-instance lock";
        return InstanceClaim::Failed;
    }
    lock_ = std::make_unique<QLockFile>(socketPath() + QStringLiteral(".lock"));
    // Held for the whole run: only a lock whose process is gone is stale.
    lock_->setStaleLockTime(0);
    // Zero means no waiting: a lock held by a live process is reported at once.
    if (!lock_->tryLock(0)) {
        // LockFailedError means that another process holds the lock; other errors, such as a
        // folder without write permission, make the claim fail. The error is read before reset()
        // destroys the lock object.
        const bool heldByAnother = lock_->error() == QLockFile::LockFailedError;
        lock_.reset();
        if (!heldByAnother) {
            qCWarning(lcHost) << "Cannot create the single-instance lock in" << runtimeFolder_;
        }
        return heldByAnother ? InstanceClaim::AlreadyRunning : InstanceClaim::Failed;
    }
    // The server starts only under the lock, because its listen() removes whatever socket file
    // lies at the path.
    server_ = std::make_unique<HandOverServer>();
    connect(server_.get(), &HandOverServer::appLinkReceived, this, &HostPlatform::appLinkHandedOver);
    connect(
        server_.get(), &HandOverServer::bringToFrontRequested, this, &HostPlatform::bringToFrontRequested);
    if (!server_->listen(socketPath())) {
        // Still the one instance; later starts just cannot reach it.
        qCWarning(lcHost) << "Cannot listen for hand-overs:" << server_->errorString();
    }
    return InstanceClaim::First;
}

QCoro::Task<bool> PosixHostPlatform::forwardToRunningInstance(std::optional<QString> link)
{
    return sendHandOver(socketPath(), std::move(link));
}

void PosixHostPlatform::attachConsole()
{
    qCDebug(lcHost) << "Output stays on the standard streams of this system";
}

void PosixHostPlatform::enterComApartment()
{
    qCDebug(lcHost) << "This system needs no component set-up for the thread";
}

void PosixHostPlatform::leaveComApartment()
{
    qCDebug(lcHost) << "This system has no component set-up of the thread to release";
}

void PosixHostPlatform::applySystemDarkMode(QWidget&)
{
    qCDebug(lcHost) << "The title bar follows the window manager's theme; nothing to apply";
}

} // namespace dovrenta::host
