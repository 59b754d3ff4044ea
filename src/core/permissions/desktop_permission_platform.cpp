#include "core/permissions/desktop_permission_platform.h"

#include <QDir>
#include <QFileInfo>

namespace dovrenta {

DesktopPermissionPlatform::DesktopPermissionPlatform(QString deviceFolder)
    : deviceFolder_(std::move(deviceFolder))
{ }

QCoro::Task<PermissionStatus> DesktopPermissionPlatform::status(MediaPermission permission)
{
    co_return currentStatus(permission);
}

bool DesktopPermissionPlatform::canRequest(MediaPermission) const
{
    return false;
}

QCoro::Task<PermissionStatuses> DesktopPermissionPlatform::request(QList<MediaPermission> permissions)
{
    PermissionStatuses statuses;
    for (const MediaPermission permission : permissions) {
        statuses.insert(permission, currentStatus(permission));
    }
    co_return statuses;
}

QCoro::Task<bool> DesktopPermissionPlatform::openAppSettings()
{
    co_return false;
}

PermissionStatus DesktopPermissionPlatform::currentStatus(MediaPermission permission) const
{
    if (permission != MediaPermission::camera) {
        return PermissionStatus::granted;
    }
    return hasUsableCamera() ? PermissionStatus::granted : PermissionStatus::denied;
}

bool DesktopPermissionPlatform::hasUsableCamera() const
{
    const QFileInfoList devices
        = QDir(deviceFolder_)
              .entryInfoList({ QStringLiteral("video*") }, QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    return std::any_of(devices.cbegin(), devices.cend(),
        [](const QFileInfo& device) { return device.isReadable() && device.isWritable(); });
}

} // namespace dovrenta
