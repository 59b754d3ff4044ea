#pragma once

#include "core/state/providers.h"

#include <QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <memory>

namespace dovrenta {

// The item pictures picked on this device, kept as this program's own copies
// in the restaurant's media folder: scaled to at most maxSide pixels on either
// side and re-encoded as JPEG, so that a picture the item form shows is always
// a file this program wrote. Nothing here is ever sent to the service.
class ItemImageFolder {
public:
    static constexpr int maxSide = 1600;
    static constexpr int jpegQuality = 82;

    // `folder`: where the copies go; empty where there is no restaurant, and
    // then nothing can be imported.
    explicit ItemImageFolder(QString folder);

    const QString& folder() const { return folder_; }

    // Decodes `pickedFile`, scales and re-encodes it into the folder under a
    // new name, away from the UI thread; the copy's path. Throws
    // PictureFileError for a file that gives no picture or a copy that cannot
    // be written.
    QCoro::Task<QString> import(QString pickedFile) const;

    // Deletes, away from the UI thread, the copies in the folder that are not
    // in `used` and were written before `before` (a copy picked since may be
    // on its way into an item).
    QCoro::Task<> removeUnused(QSet<QString> used, QDateTime before) const;

    // Whether `path` names a file directly in the folder: the only files the
    // item form shows.
    bool holds(const QString& path) const;

private:
    QString folder_;
};

// The media folder of a restaurant on this device; empty for an id that is
// not a UUID, which could not name a folder safely.
QString itemImageFolderPath(const QString& tenantId);

// The folder of the current restaurant.
extern const Provider<std::shared_ptr<ItemImageFolder>> itemImageFolderProvider;

} // namespace dovrenta
