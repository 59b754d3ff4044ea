#pragma once

#include "core/localization/app_translations.h"
#include "core/permissions/permission_platform.h"
#include "core/permissions/permission_prompts.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace dovrenta {

// Where a picture is to come from.
enum class ImageSource { camera, gallery };

// Asks for camera and photo-library access before the application needs it:
// once per run shortly after start, and before every pick of an image. It
// explains why before the system asks, and offers the settings when the system
// has blocked an access for good. Dialogs appear over the context widget;
// a context that has been destroyed counts as no longer shown.
class MediaPermissionService : public std::enable_shared_from_this<MediaPermissionService> {
public:
    // `texts` gives the texts of the selected language at the moment a dialog
    // is shown.
    MediaPermissionService(std::shared_ptr<PermissionPlatform> platform,
        std::shared_ptr<PermissionPrompts> prompts, std::function<AppTranslations()> texts);

    // The first call of the run asks, after one explanation, for whatever of
    // the two accesses is missing and a request could still give; every later
    // call does nothing.
    QCoro::Task<> requestStartupPermissions(QPointer<QWidget> context);

    // Whether the access that `source` needs is usable, asking for it first
    // when it is not.
    QCoro::Task<bool> ensureImageSourcePermission(QPointer<QWidget> context, ImageSource source);

    // Where the image can come from now: `wanted` when its access is usable
    // (asking as ensureImageSourcePermission does); for the camera on a device
    // without one, the image file when the user takes that offer; none otherwise.
    QCoro::Task<std::optional<ImageSource>> usableImageSource(QPointer<QWidget> context, ImageSource wanted);

private:
    QCoro::Task<bool> ensureCameraPermission(QPointer<QWidget> context);
    QCoro::Task<bool> ensurePhotosPermission(QPointer<QWidget> context);
    QCoro::Task<bool> isCameraGranted();
    QCoro::Task<bool> isPhotosGranted();
    // Whether a request may still make the camera, or photo access, usable.
    bool canRequestCamera() const;
    bool canRequestPhotos() const;
    QCoro::Task<PermissionStatuses> requestCamera();
    // Photos and storage together.
    QCoro::Task<PermissionStatuses> requestPhotos();
    // The explanation dialog of one access kind ("media", "camera" or
    // "photos"); true only when the user allowed.
    QCoro::Task<bool> showPermissionExplanation(QPointer<QWidget> context, QString kind);
    // The blocked dialog with the blocked text of `kind`; opens the settings on request.
    QCoro::Task<> showSettingsPrompt(QPointer<QWidget> context, QString kind);

    std::shared_ptr<PermissionPlatform> platform_;
    std::shared_ptr<PermissionPrompts> prompts_;
    std::function<AppTranslations()> texts_;
    bool startupRequested_ = false;
};

} // namespace dovrenta
