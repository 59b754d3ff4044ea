/*
 * Runs each pick as a chain of free coroutines: the permission service is asked, then the file
 * dialog or the camera supplies a picture, then a PhotoFolder writes the copy whose path is the
 * answer. A refusal, a cancelled dialog or a context gone after the permission question ends the
 * chain with no value, while a failed copy passes through as an exception. The picker class only
 * starts these functions.
 */
#include "shared/media/image_picker.h"

#include "core/localization/app_localization_providers.h"
#include "core/permissions/media_permission_providers.h"
#include "shared/media/camera_capture_dialog.h"
#include "shared/widgets/dialogs.h"

#include <QStandardPaths>

#include <functional>

namespace dovrenta {

namespace {

// What the picker works with; copied into each pick, which may outlive the
// picker that started it.
struct PickerParts {
    std::shared_ptr<MediaPermissionService> permissions;
    std::shared_ptr<Dialogs> dialogs;
    std::shared_ptr<const PhotoFolder> deviceFolder;
    std::function<AppTranslations()> texts;
};

std::shared_ptr<const PhotoFolder> folderFor(const PickerParts& parts, const PictureRequest& request)
{
    return request.folder ? request.folder : parts.deviceFolder;
}

// Asks for no permission itself: both callers have done so, pickFileWith() for the gallery and
// captureWith() when a file takes the camera's place.
QCoro::Task<std::optional<QString>> chooseFile(
    PickerParts parts, QPointer<QWidget> context, PictureRequest request)
{
    const AppTranslations texts = parts.texts();
    // The filter only narrows what the dialog offers. A text document renamed to end in .png
    // passes it and fails later, when import() decodes the content and throws notAPicture.
    FileRequest file { texts.t("media.choose_picture", "Choose a picture"),
        { texts.t("media.images", "Images") + QStringLiteral(" (*.jpg *.jpeg *.png *.webp *.bmp)") },
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) };
    auto picking = parts.dialogs->pickFile(context, std::move(file));
    const std::optional<QString> picked = co_await std::move(picking);
    if (!picked) {
        co_return std::nullopt;
    }
    // import() is a member coroutine that does not own its folder; parts and request stay in this
    // frame until the await ends and keep it alive.
    auto importing = folderFor(parts, request)->import(*picked, request.format);
    co_return co_await std::move(importing);
}

QCoro::Task<std::optional<QString>> pickFileWith(
    PickerParts parts, QPointer<QWidget> context, PictureRequest request)
{
    auto asking = parts.permissions->ensureImageSourcePermission(context, ImageSource::gallery);
    // The widget can be destroyed while the question is open, which turns the QPointer null, so it
    // is tested after the await.
    if (!co_await std::move(asking) || !context) {
        co_return std::nullopt;
    }
    auto choosing = chooseFile(std::move(parts), std::move(context), std::move(request));
    co_return co_await std::move(choosing);
}

QCoro::Task<std::optional<QString>> captureWith(
    PickerParts parts, QPointer<QWidget> context, PictureRequest request)
{
    auto asking = parts.permissions->usableImageSource(context, ImageSource::camera);
    const std::optional<ImageSource> source = co_await std::move(asking);
    if (!source || !context) {
        co_return std::nullopt;
    }
    // A request for the camera can come back as gallery; chooseFile() then finishes the pick with
    // the same folder and format, without a second permission question.
    if (*source == ImageSource::gallery) {
        auto choosing = chooseFile(std::move(parts), std::move(context), std::move(request));
        co_return co_await std::move(choosing);
    }
    const AppTranslations texts = parts.texts();
    auto taking = camera_capture::takePhoto(context,
        { texts.t("camera.take_photo", "Take photo"), texts.t("common.cancel", "Cancel"),
            texts.t("camera.capture", "Capture") });
    std::optional<QImage> photo = co_await std::move(taking);
    if (!photo) {
        co_return std::nullopt;
    }
    auto storing = folderFor(parts, request)->store(std::move(*photo), request.format);
    co_return co_await std::move(storing);
}

// The file dialog of `Dialogs` and the camera of QtMultimedia, behind the
// media permission service's checks.
class DesktopImagePicker final : public ImagePicker {
public:
    explicit DesktopImagePicker(PickerParts parts)
        : parts_(std::move(parts))
    { }

    QCoro::Task<std::optional<QString>> pickFromFiles(
        QPointer<QWidget> context, PictureRequest request) override
    {
        return pickFileWith(parts_, std::move(context), std::move(request));
    }

    QCoro::Task<std::optional<QString>> capture(QPointer<QWidget> context, PictureRequest request) override
    {
        return captureWith(parts_, std::move(context), std::move(request));
    }

private:
    PickerParts parts_;
};

} // namespace

const Provider<std::shared_ptr<ImagePicker>> imagePickerProvider { "imagePickerProvider",
    [](Ref& ref) -> std::shared_ptr<ImagePicker> {
        return std::make_shared<DesktopImagePicker>(PickerParts {
            ref.watch(mediaPermissionServiceProvider),
            ref.watch(dialogsProvider),
            ref.watch(devicePhotoFolderProvider),
            // The texts of the language selected when a dialog opens.
            [&ref, lifetime = ref.lifetime()] {
                // The lambda holds ref by reference and is copied into picks that can run on after
                // its end, so lifetime is tested before ref is touched; from then on the texts are
                // English.
                return lifetime ? ref.read(activeTranslationsProvider)
                                : AppTranslations(QStringLiteral("en"));
            },
        });
    } };

} // namespace dovrenta
