#pragma once

#include "core/state/providers.h"
#include "features/catalogue/data/catalog_models.h"

#include <QCache>
#include <QCoroTask>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSize>

#include <memory>

namespace dovrenta {

class HttpClient;
class PhotoFolder;

// The picture an item shows: the copy picked on this device when it has one,
// else its web address; empty for none.
QString pictureReference(const CatalogItem& item);

// The pictures of menu items as the lists and forms show them: decoded away
// from the UI thread, scaled while decoding to the pixels they are shown at
// and cut to them, so that painting one never scales a full picture. Only
// these thumbnails are kept, at most maxCachedBytes of them, the least
// recently used going first. Web addresses are loaded over a client that
// sends no credentials (the address may be anyone's); a file is read only
// when it is a copy in the restaurant's media folder, so a service value
// never names a file that is read. Anything else shows the placeholder.
class CatalogImageCache : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 maxCachedBytes = 32LL * 1024 * 1024;
    // Pictures loading at once: each holds a downloaded file until it is decoded.
    static constexpr int maxLoading = 4;
    // Failed pictures remembered, so that repaints do not load them again.
    static constexpr int maxFailures = 1024;

    CatalogImageCache(
        std::shared_ptr<HttpClient> http, std::shared_ptr<PhotoFolder> folder, QObject* parent = nullptr);

    // The picture of `reference` covering `pixels` (device pixels); a null
    // pixmap while it loads, when it failed, or for a reference that names no
    // picture this cache loads. The first ask starts the loading.
    QPixmap image(const QString& reference, QSize pixels);
    // The bytes of the thumbnails kept.
    qint64 cachedBytes() const { return cache_.totalCost(); }

Q_SIGNALS:
    // A picture of `reference` arrived; views repaint.
    void loaded(const QString& reference);

private:
    struct Request {
        QString reference;
        QSize pixels;
    };

    static QString keyOf(const QString& reference, QSize pixels);
    void startLoading();
    void finish(const Request& request, const QImage& image);
    static QCoro::Task<> load(
        QPointer<CatalogImageCache> self, std::shared_ptr<HttpClient> http, bool fromFile, Request request);

    std::shared_ptr<HttpClient> http_;
    std::shared_ptr<PhotoFolder> folder_;
    QCache<QString, QPixmap> cache_;
    QSet<QString> requested_;
    QSet<QString> failed_;
    QList<Request> waiting_;
    int loading_ = 0;
};

extern const Provider<std::shared_ptr<CatalogImageCache>> catalogImageCacheProvider;

} // namespace dovrenta
