#pragma once

#include <QHash>

namespace dovrenta {

// The permissions the application asks for before it picks images. `storage`
// is the older form of photo-library access; it always goes with `photos`.
enum class MediaPermission { camera, photos, storage };

// What the platform answers for a permission.
enum class PermissionStatus { granted, limited, denied, permanentlyDenied, restricted, provisional };

using PermissionStatuses = QHash<MediaPermission, PermissionStatus>;

// Granted and limited access can be used; every other status cannot.
constexpr bool isUsableStatus(PermissionStatus status)
{
    return status == PermissionStatus::granted || status == PermissionStatus::limited;
}

} // namespace dovrenta
