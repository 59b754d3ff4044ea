#pragma once

#include "core/permissions/permission_platform.h"

#include <QString>

namespace dovrenta {

// The permissions as a desktop grants them. There are no run-time prompts:
// files can always be picked, so photos and storage are granted; the camera is
// granted when a video capture device exists that this user may open, and
// denied otherwise (a request cannot change either). There is no settings page
// of the application to open.
class DesktopPermissionPlatform final : public PermissionPlatform {
public:
    // `deviceFolder` holds the video capture devices ("video0", ...).
    explicit DesktopPermissionPlatform(QString deviceFolder = QStringLiteral("/dev"));

    QCoro::Task<PermissionStatus> status(MediaPermission permission) override;
    bool canRequest(MediaPermission permission) const override;
    QCoro::Task<PermissionStatuses> request(QList<MediaPermission> permissions) override;
    QCoro::Task<bool> openAppSettings() override;

private:
    PermissionStatus currentStatus(MediaPermission permission) const;
    bool hasUsableCamera() const;

    QString deviceFolder_;
};

} // namespace dovrenta
