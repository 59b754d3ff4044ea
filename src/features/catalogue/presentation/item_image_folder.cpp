#include "features/catalogue/presentation/item_image_folder.h"

#include "core/storage/application_support_folder.h"
#include "features/tenant/application/tenant_controller.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>

namespace dovrenta {

namespace {

// The copy's path, or why there is none.
struct Copied {
    QString path;
    std::string error;
};

// Runs on a pool thread, so it reports failures in its result: an exception
// would reach the caller only as QUnhandledException.
Copied copyInto(const QString& folder, const QString& source)
{
    QImageReader reader(source);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(ItemImageFolder::decodeAllocationLimitMiB);
    const QSize size = reader.size();
    if (size.isValid() && size.width() > ItemImageFolder::maxWidth) {
        const qint64 height = qint64(size.height()) * ItemImageFolder::maxWidth / size.width();
        reader.setScaledSize(QSize(ItemImageFolder::maxWidth, int(std::max<qint64>(height, 1))));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return { {}, "The picked file is not a readable picture: " + reader.errorString().toStdString() };
    }
    if (image.width() > ItemImageFolder::maxWidth) {
        image = image.scaledToWidth(ItemImageFolder::maxWidth, Qt::SmoothTransformation);
    }
    if (image.hasAlphaChannel()) {
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter(&opaque).drawImage(0, 0, image);
        image = opaque;
    }
    if (!QDir().mkpath(folder)) {
        return { {}, "Cannot create the media folder." };
    }
    const QString path = QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + u".jpg");
    QSaveFile file(path);
    QImageWriter writer(&file, "jpg");
    writer.setQuality(ItemImageFolder::jpegQuality);
    if (!file.open(QIODevice::WriteOnly) || !writer.write(image) || !file.commit()) {
        return { {}, "Cannot write the picture's copy." };
    }
    return { path, {} };
}

} // namespace

ItemImageFolder::ItemImageFolder(QString folder)
    : folder_(std::move(folder))
{ }

QCoro::Task<QString> ItemImageFolder::import(QString pickedFile) const
{
    if (folder_.isEmpty()) {
        throw ItemImageError("No restaurant is selected, so there is no media folder.");
    }
    auto copying = QtConcurrent::run(&copyInto, folder_, std::move(pickedFile));
    const Copied copied = co_await std::move(copying);
    if (copied.path.isEmpty()) {
        throw ItemImageError(copied.error);
    }
    co_return copied.path;
}

bool ItemImageFolder::holds(const QString& path) const
{
    if (folder_.isEmpty() || path.isEmpty()) {
        return false;
    }
    const QFileInfo file(path);
    return file.isAbsolute() && QDir::cleanPath(file.absolutePath()) == QDir::cleanPath(folder_);
}

QString itemImageFolderPath(const QString& tenantId)
{
    const QUuid uuid(tenantId);
    if (uuid.isNull() || uuid.toString(QUuid::WithoutBraces) != tenantId.toLower()) {
        return {};
    }
    return applicationSupportFolder() + u"/tenants/" + uuid.toString(QUuid::WithoutBraces) + u"/media/items";
}

const Provider<std::shared_ptr<ItemImageFolder>> itemImageFolderProvider { "itemImageFolderProvider",
    [](Ref& ref) {
        const auto tenantId = ref.watch(tenantControllerProvider.select(
            [](const TenantState& tenant) { return tenant ? std::optional(tenant->id()) : std::nullopt; }));
        QString folder;
        try {
            folder = tenantId ? itemImageFolderPath(*tenantId) : QString();
        } catch (const PlatformFolderError&) {
            // No folder on this platform: pictures cannot be picked.
        }
        return std::make_shared<ItemImageFolder>(folder);
    } };

} // namespace dovrenta
