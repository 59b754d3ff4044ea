/*
 * Gives each picture a new name in one folder, has picture_files write the JPEG there and answers
 * with the path once that has succeeded. The folder can also be cleared of unused copies and asked
 * whether a path belongs to it. An empty folder_ stands for no folder and is tested before the
 * disk is touched.
 */
#include "shared/media/photo_folder.h"

#include "core/storage/application_support_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace dovrenta {

PhotoFolder::PhotoFolder(QString folder)
    : folder_(std::move(folder))
{ }

QString PhotoFolder::newPhotoPath() const
{
    if (folder_.isEmpty()) {
        throw PictureFileError(PictureProblem::cannotWrite, "There is no folder for pictures here.");
    }
    // The name is a random UUID, so there is no check for an existing file; nothing is created on
    // disk yet.
    return QDir(folder_).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + u".jpg");
}

QCoro::Task<QString> PhotoFolder::import(QString pickedFile, picture_files::CopyFormat format) const
{
    const QString path = newPhotoPath();
    auto writing = picture_files::writeCopy(std::move(pickedFile), path, format);
    // A failed write throws here, so a path is returned only for a copy that was written.
    co_await std::move(writing);
    co_return path;
}

QCoro::Task<QString> PhotoFolder::store(QImage picture, picture_files::CopyFormat format) const
{
    const QString path = newPhotoPath();
    auto writing = picture_files::writeImage(std::move(picture), path, format);
    co_await std::move(writing);
    co_return path;
}

QCoro::Task<> PhotoFolder::removeUnused(QSet<QString> used, QDateTime before) const
{
    // An empty path would make QDir mean the working directory, whose .jpg files would then be
    // candidates for deletion.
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
            // A copy goes only when it is both unused and older: with a limit of 12:00, an unused
            // file of 11:59 is deleted and one of exactly 12:00 stays.
            if (!kept.contains(QDir::cleanPath(copy.absoluteFilePath())) && copy.lastModified() < before) {
                QFile::remove(copy.absoluteFilePath());
            }
        }
    });
    co_await std::move(removing);
}

bool PhotoFolder::isOwnPhoto(const QString& path) const
{
    if (folder_.isEmpty() || path.isEmpty()) {
        return false;
    }
    const QFileInfo file(path);
    if (!file.isAbsolute() || file.isSymLink() || !file.isFile()) {
        return false;
    }
    // Both resolved: "..", links on the way and the folder's own links.
    const QString folder = QFileInfo(folder_).canonicalFilePath();
    const QString real = file.canonicalFilePath();
    // Only direct children pass: for the folder /data/photos, the file /data/photos/sub/a.jpg has
    // the parent /data/photos/sub and is refused.
    return !folder.isEmpty() && !real.isEmpty() && QFileInfo(real).absolutePath() == folder;
}

QString devicePhotoFolderPath()
{
    return applicationSupportFolder() + u"/photos";
}

const Provider<std::shared_ptr<PhotoFolder>> devicePhotoFolderProvider { "devicePhotoFolderProvider",
    [](Ref&) {
        QString folder;
        try {
            folder = devicePhotoFolderPath();
        } catch (const PlatformFolderError&) {
            // No folder on this platform: pictures cannot be taken.
        }
        return std::make_shared<PhotoFolder>(folder);
    } };

} // namespace dovrenta
