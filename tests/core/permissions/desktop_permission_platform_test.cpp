/*
 * Asks the desktop platform for statuses while a temporary directory stands in for the device
 * directory. Photos and storage are granted regardless of its content; the camera depends on a
 * video entry there. The steps build on each other, from empty directory to unrelated entry to
 * camera.
 */
#include "core/permissions/desktop_permission_platform.h"

#include "run_task.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::runTask;

TEST(DesktopPermissionPlatformTest, GalleryAlwaysCameraOnlyWithADevice)
{
    QTemporaryDir devices;
    DesktopPermissionPlatform platform(devices.path());
    for (const MediaPermission permission : { MediaPermission::photos, MediaPermission::storage }) {
        EXPECT_EQ(runTask(platform.status(permission)), PermissionStatus::granted);
    }
    EXPECT_EQ(runTask(platform.status(MediaPermission::camera)), PermissionStatus::denied);
    const PermissionStatuses requested
        = runTask(platform.request({ MediaPermission::camera, MediaPermission::photos }));
    EXPECT_EQ(requested,
        (PermissionStatuses { { MediaPermission::camera, PermissionStatus::denied },
            { MediaPermission::photos, PermissionStatus::granted } }));
    EXPECT_FALSE(runTask(platform.openAppSettings()));

    // An entry of another kind must not count as a camera.
    QFile other(devices.filePath(u"audio0"_qs));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    EXPECT_EQ(runTask(platform.status(MediaPermission::camera)), PermissionStatus::denied);
    // The same platform object is asked again, so the answer has to come from the directory as it
    // is now.
    QFile camera(devices.filePath(u"video0"_qs));
    ASSERT_TRUE(camera.open(QIODevice::WriteOnly));
    EXPECT_EQ(runTask(platform.status(MediaPermission::camera)), PermissionStatus::granted);
}

} // namespace
} // namespace dovrenta
