#include "core/permissions/media_permission_service.h"

#include <QHash>

namespace dovrenta {

namespace {

// The English texts of the permission dialogs, by translation key.
const QHash<QString, QString>& englishTexts()
{
    static const QHash<QString, QString> texts {
        { QStringLiteral("permission.media.title"), QStringLiteral("Camera and photo access") },
        { QStringLiteral("permission.media.message"),
            QStringLiteral(
                "Dovrenta uses camera and photo access to upload food or parcel images and scan bills when "
                "needed.") },
        { QStringLiteral("permission.media.allow"), QStringLiteral("Allow access") },
        { QStringLiteral("permission.camera.title"), QStringLiteral("Camera access") },
        { QStringLiteral("permission.camera.message"),
            QStringLiteral(
                "We need camera access to capture food or parcel images and scan bills from the app.") },
        { QStringLiteral("permission.camera.allow"), QStringLiteral("Allow camera") },
        { QStringLiteral("permission.camera.blocked"),
            QStringLiteral("Camera permission is blocked. Enable it from app settings to capture images.") },
        { QStringLiteral("permission.photos.title"), QStringLiteral("Photo access") },
        { QStringLiteral("permission.photos.message"),
            QStringLiteral("We need photo access to upload existing food or parcel images.") },
        { QStringLiteral("permission.photos.allow"), QStringLiteral("Allow photos") },
        { QStringLiteral("permission.photos.blocked"),
            QStringLiteral("Photo permission is blocked. Enable it from app settings to upload images.") },
        { QStringLiteral("permission.blocked.title"), QStringLiteral("Permission blocked") },
        { QStringLiteral("permission.open_settings"), QStringLiteral("Open settings") },
        { QStringLiteral("permission.camera.none.title"), QStringLiteral("No camera found") },
        { QStringLiteral("permission.camera.none.message"),
            QStringLiteral(
                "This computer has no camera that Dovrenta can use. Choose an image file instead.") },
        { QStringLiteral("permission.camera.none.use_file"), QStringLiteral("Choose image file") },
        { QStringLiteral("common.close"), QStringLiteral("Close") },
        { QStringLiteral("common.cancel"), QStringLiteral("Cancel") },
    };
    return texts;
}

QString tr(const AppTranslations& texts, const QString& key)
{
    return texts.t(key, englishTexts().value(key));
}

bool anyPermanentlyDenied(const PermissionStatuses& statuses)
{
    return std::any_of(statuses.cbegin(), statuses.cend(),
        [](PermissionStatus status) { return status == PermissionStatus::permanentlyDenied; });
}

bool anyUsable(const PermissionStatuses& statuses)
{
    return std::any_of(statuses.cbegin(), statuses.cend(), isUsableStatus);
}

} // namespace

MediaPermissionService::MediaPermissionService(std::shared_ptr<PermissionPlatform> platform,
    std::shared_ptr<PermissionPrompts> prompts, std::function<AppTranslations()> texts)
    : platform_(std::move(platform))
    , prompts_(std::move(prompts))
    , texts_(std::move(texts))
{ }

QCoro::Task<> MediaPermissionService::requestStartupPermissions(QPointer<QWidget> context)
{
    if (startupRequested_ || !context) {
        co_return;
    }
    startupRequested_ = true;
    auto self = shared_from_this();

    // Only what is missing and could still be given is asked for.
    const bool askCamera = !co_await isCameraGranted() && canRequestCamera();
    const bool askPhotos = !co_await isPhotosGranted() && canRequestPhotos();
    if (!context || !(askCamera || askPhotos)) {
        co_return;
    }
    const QString topic = QStringLiteral("media");
    if (!co_await showPermissionExplanation(context, topic)) {
        co_return;
    }
    if (askCamera) {
        co_await requestCamera();
    }
    if (askPhotos) {
        co_await requestPhotos();
    }
}

QCoro::Task<bool> MediaPermissionService::ensureImageSourcePermission(
    QPointer<QWidget> context, ImageSource source)
{
    auto self = shared_from_this();
    if (source == ImageSource::camera) {
        co_return co_await ensureCameraPermission(context);
    }
    co_return co_await ensurePhotosPermission(context);
}

QCoro::Task<std::optional<ImageSource>> MediaPermissionService::usableImageSource(
    QPointer<QWidget> context, ImageSource wanted)
{
    auto self = shared_from_this();
    if (co_await ensureImageSourcePermission(context, wanted)) {
        co_return wanted;
    }
    if (wanted != ImageSource::camera || canRequestCamera() || !context) {
        co_return std::nullopt;
    }
    const AppTranslations texts = texts_();
    NoCameraNotice notice {
        .title = tr(texts, QStringLiteral("permission.camera.none.title")),
        .message = tr(texts, QStringLiteral("permission.camera.none.message")),
        .cancelLabel = tr(texts, QStringLiteral("common.cancel")),
        .useFileLabel = tr(texts, QStringLiteral("permission.camera.none.use_file")),
    };
    if (!co_await prompts_->showNoCamera(context, std::move(notice))) {
        co_return std::nullopt;
    }
    if (co_await ensurePhotosPermission(context)) {
        co_return ImageSource::gallery;
    }
    co_return std::nullopt;
}

QCoro::Task<bool> MediaPermissionService::ensureCameraPermission(QPointer<QWidget> context)
{
    if (co_await isCameraGranted()) {
        co_return true;
    }
    // An explanation would only lead to a request that cannot change the answer.
    const QString topic = QStringLiteral("camera");
    if (!context || !canRequestCamera() || !co_await showPermissionExplanation(context, topic)) {
        co_return false;
    }
    const PermissionStatuses statuses = co_await requestCamera();
    const PermissionStatus camera = statuses.value(MediaPermission::camera, PermissionStatus::denied);
    if (isUsableStatus(camera)) {
        co_return true;
    }
    if (camera == PermissionStatus::permanentlyDenied && context) {
        co_await showSettingsPrompt(context, topic);
    }
    co_return false;
}

QCoro::Task<bool> MediaPermissionService::ensurePhotosPermission(QPointer<QWidget> context)
{
    if (co_await isPhotosGranted()) {
        co_return true;
    }
    const QString topic = QStringLiteral("photos");
    if (!context || !canRequestPhotos() || !co_await showPermissionExplanation(context, topic)) {
        co_return false;
    }
    const PermissionStatuses statuses = co_await requestPhotos();
    if (anyUsable(statuses)) {
        co_return true;
    }
    if (anyPermanentlyDenied(statuses) && context) {
        co_await showSettingsPrompt(context, topic);
    }
    co_return false;
}

QCoro::Task<bool> MediaPermissionService::isCameraGranted()
{
    co_return isUsableStatus(co_await platform_->status(MediaPermission::camera));
}

QCoro::Task<bool> MediaPermissionService::isPhotosGranted()
{
    const PermissionStatus photos = co_await platform_->status(MediaPermission::photos);
    const PermissionStatus storage = co_await platform_->status(MediaPermission::storage);
    co_return isUsableStatus(photos) || isUsableStatus(storage);
}

bool MediaPermissionService::canRequestCamera() const
{
    return platform_->canRequest(MediaPermission::camera);
}

bool MediaPermissionService::canRequestPhotos() const
{
    return platform_->canRequest(MediaPermission::photos) || platform_->canRequest(MediaPermission::storage);
}

QCoro::Task<PermissionStatuses> MediaPermissionService::requestCamera()
{
    return platform_->request(QList<MediaPermission> { MediaPermission::camera });
}

QCoro::Task<PermissionStatuses> MediaPermissionService::requestPhotos()
{
    return platform_->request(QList<MediaPermission> { MediaPermission::photos, MediaPermission::storage });
}

QCoro::Task<bool> MediaPermissionService::showPermissionExplanation(QPointer<QWidget> context, QString kind)
{
    if (!context) {
        co_return false;
    }
    const AppTranslations texts = texts_();
    const QString prefix = QStringLiteral("permission.") + kind;
    PermissionExplanation explanation {
        .title = tr(texts, prefix + QStringLiteral(".title")),
        .message = tr(texts, prefix + QStringLiteral(".message")),
        .allowLabel = tr(texts, prefix + QStringLiteral(".allow")),
        .closeTooltip = tr(texts, QStringLiteral("common.close")),
    };
    co_return co_await prompts_->showExplanation(context, std::move(explanation));
}

QCoro::Task<> MediaPermissionService::showSettingsPrompt(QPointer<QWidget> context, QString kind)
{
    const AppTranslations texts = texts_();
    PermissionBlockedPrompt prompt {
        .title = tr(texts, QStringLiteral("permission.blocked.title")),
        .message = tr(texts, QStringLiteral("permission.") + kind + QStringLiteral(".blocked")),
        .cancelLabel = tr(texts, QStringLiteral("common.cancel")),
        .openSettingsLabel = tr(texts, QStringLiteral("permission.open_settings")),
    };
    if (co_await prompts_->showBlockedPrompt(context, std::move(prompt))) {
        co_await platform_->openAppSettings();
    }
}

} // namespace dovrenta
