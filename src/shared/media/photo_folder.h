#pragma once

#include "core/state/providers.h"
#include "shared/media/picture_files.h"

#include <QCoroTask>
#include <QDateTime>
#include <QImage>
#include <QSet>
#include <QString>

#include <memory>

namespace dovrenta {

// A folder of pictures that this program wrote on this device: every picture
// in it is a JPEG copy scaled and re-encoded here, under a new name, so a
// screen that shows a file from it never shows a file that came from
// elsewhere (the service's values, a picked original). isOwnPhoto tells the
// files of the folder from any other path.
class PhotoFolder {
public:
    // `folder`: where the copies go; empty where there is none, and then
    // nothing can be stored and no path is an own photo.
    explicit PhotoFolder(QString folder);

    const QString& folder() const { return folder_; }

    // Decodes `pickedFile`, scales and re-encodes it into the folder under a
    // new name, away from the UI thread; the copy's path. Throws
    // PictureFileError for a file that gives no picture or a copy that cannot
    // be written.
    QCoro::Task<QString> import(QString pickedFile, picture_files::CopyFormat format = {}) const;

    // The same for a picture already decoded (a camera's frame).
    QCoro::Task<QString> store(QImage picture, picture_files::CopyFormat format = {}) const;

    // Deletes, away from the UI thread, the copies in the folder that are not
    // in `used` and were written before `before` (a copy made since may be on
    // its way into a record).
    QCoro::Task<> removeUnused(QSet<QString> used, QDateTime before) const;

    // Whether `path` names an existing file directly in the folder, also once
    // "..", links and letter forms are resolved: the only local files that a
    // screen may open.
    bool isOwnPhoto(const QString& path) const;

private:
    // A new, unused file name in the folder; throws when there is no folder.
    QString newPhotoPath() const;

    QString folder_;
};

// This device's own photo folder (parcel and proof photos), in the
// application's support folder. Throws PlatformFolderError where the
// platform has no such folder.
QString devicePhotoFolderPath();

// The device's photo folder of the run; one without a folder where the
// platform has none.
extern const Provider<std::shared_ptr<PhotoFolder>> devicePhotoFolderProvider;

} // namespace dovrenta
