#pragma once

#include "core/permissions/permission_status.h"

#include <QCoroTask>
#include <QList>

namespace dovrenta {

// The platform's permission service: the status of a permission, a request
// for several at once, and the application's page in the system settings.
class PermissionPlatform {
public:
    virtual ~PermissionPlatform() = default;

    virtual QCoro::Task<PermissionStatus> status(MediaPermission permission) = 0;
    // Whether a request may change the status of `permission`; false where the
    // platform answers without asking anyone.
    virtual bool canRequest(MediaPermission permission) const = 0;
    // The status of each requested permission after the request.
    virtual QCoro::Task<PermissionStatuses> request(QList<MediaPermission> permissions) = 0;
    // Whether the settings page could be opened.
    virtual QCoro::Task<bool> openAppSettings() = 0;
};

} // namespace dovrenta
