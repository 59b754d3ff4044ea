#include "features/catalogue/presentation/item_image_folder.h"

#include "core/storage/application_support_folder.h"
#include "features/catalogue/presentation/picture_files.h"
#include "features/tenant/application/tenant_controller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace dovrenta {

ItemImageFolder::ItemImageFolder(QString folder)
    : folder_(std::move(folder))
{ }

QCoro::Task<QString> ItemImageFolder::import(QString pickedFile) const
{
    if (folder_.isEmpty()) {
        throw PictureFileError(
            PictureProblem::cannotWrite, "No restaurant is selected, so there is no media folder.");
    }
    const QString path = QDir(folder_).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + u".jpg");
    auto writing = picture_files::writeCopy(std::move(pickedFile), path, { maxSide, jpegQuality });
    co_await std::move(writing);
    co_return path;
}

QCoro::Task<> ItemImageFolder::removeUnused(QSet<QString> used, QDateTime before) const
{
    if (folder_.isEmpty()) {
        co_return;
    }
    auto removing = QtConcurrent::run([folder = folder_, used = std::move(used), before] {
        QSet<QString> kept;
        for (const QString& path : used) {
            kept.insert(QDir::cleanPath(path));
        }
        const QFileInfoList copies
            = QDir(folder).entryInfoList({ QStringLiteral("*.jpg") }, QDir::Files | QDir::NoSymLinks);
        for (const QFileInfo& copy : copies) {
            if (!kept.contains(QDir::cleanPath(copy.absoluteFilePath())) && copy.lastModified() < before) {
                QFile::remove(copy.absoluteFilePath());
            }
        }
    });
    co_await std::move(removing);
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
