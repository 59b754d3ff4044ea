#pragma once

#include "core/state/providers.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace dovrenta {

class CatalogImageCache;

// The parcel photos as the order screens show them: web addresses of the
// service over a client without credentials, and of the local files only the
// photos in this device's own photo folder, so that a path from the service
// never opens a file of this computer.
extern const Provider<std::shared_ptr<CatalogImageCache>> parcelImageCacheProvider;

// A parcel photo at 16:9, filling its box, with a badge over its top-left
// corner when one is given; a neutral placeholder while it loads or when it
// cannot be shown.
class ParcelPhotoView : public QWidget {
    Q_OBJECT

public:
    // `imageUrl`: an address of the service or a local path; `badge`: the
    // badge's text, none when empty.
    ParcelPhotoView(ProviderContainer& container, const QString& imageUrl, QString badge = QString(),
        QWidget* parent = nullptr);

    // The picture reference it shows: a web address, or a local path.
    const QString& reference() const { return reference_; }
    // Whether the picture is on screen (not the placeholder).
    bool showsPicture() const;

    bool hasHeightForWidth() const override { return true; }
    // 16:9 of the width it is shown at, which its maximum width may cut.
    int heightForWidth(int width) const override { return std::min(width, maximumWidth()) * 9 / 16; }
    QSize sizeHint() const override { return { 640, 360 }; }
    QSize minimumSizeHint() const override { return { 160, 90 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture() const;

    std::shared_ptr<CatalogImageCache> images_;
    QString reference_;
    QString badge_;
};

} // namespace dovrenta
