/*
 * Hands out menu picture thumbnails without blocking the UI thread. A paint asks image(), which
 * answers from the cache or queues a request and returns a null pixmap. startLoading() keeps up to
 * maxLoading coroutines running; load() fetches and decodes, then finish() stores the result,
 * emits loaded() and starts the next request. One key, built from size and trimmed reference, ties
 * the cache, the pending set and the failure set together.
 */
#include "features/catalogue/presentation/catalog_image_cache.h"

#include "core/api/api_client.h"
#include "core/api/http_client.h"
#include "core/api/http_client_provider.h"
#include "core/utils/detached.h"
#include "features/catalogue/presentation/item_image_folder.h"
#include "shared/media/picture_files.h"

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace dovrenta {

namespace {

bool isWebAddress(const QString& reference)
{
    // StrictMode rejects a malformed address instead of repairing it. A path such as C:/menu/a.png
    // parses with the scheme "c", so it is not taken for a web address.
    const QUrl url(reference, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        && !url.host().isEmpty();
}

// Decoding on a pool thread: a failure is a null image.
QImage thumbnailOf(const QByteArray& data, QSize pixels)
{
    try {
        return picture_files::decode(data, pixels, picture_files::Fit::covering);
    } catch (const PictureFileError&) {
        return {};
    }
}

QImage thumbnailOfFile(const QString& path, QSize pixels)
{
    try {
        return picture_files::decodeFile(path, pixels, picture_files::Fit::covering);
    } catch (const PictureFileError&) {
        return {};
    }
}

} // namespace

QString pictureReference(const CatalogItem& item)
{
    const QString picked = item.localImagePath.value_or(QString()).trimmed();
    return picked.isEmpty() ? item.imageUrl.value_or(QString()).trimmed() : picked;
}

CatalogImageCache::CatalogImageCache(
    std::shared_ptr<HttpClient> http, std::shared_ptr<PhotoFolder> folder, QObject* parent)
    : QObject(parent)
    , http_(std::move(http))
    , folder_(std::move(folder))
    , cache_(maxCachedBytes)
{ }

QString CatalogImageCache::keyOf(const QString& reference, QSize pixels)
{
    // The reference goes in last because arg() replaces place markers: a "%20" inside an address
    // would be taken for one by a later arg(). 64 by 48 pixels of a.png gives "64x48 a.png".
    return QStringLiteral("%1x%2 %3").arg(pixels.width()).arg(pixels.height()).arg(reference);
}

QPixmap CatalogImageCache::image(const QString& reference, QSize pixels)
{
    const QString trimmed = reference.trimmed();
    if (trimmed.isEmpty() || pixels.isEmpty()) {
        return {};
    }
    const QString key = keyOf(trimmed, pixels);
    if (const QPixmap* kept = cache_.object(key)) {
        return *kept;
    }
    // requested_ covers both waiting and loading pictures, so repeated paints queue a key once.
    if (requested_.contains(key) || failed_.contains(key)) {
        return {};
    }
    // A refused reference is not put in failed_, so it is checked again at the next ask.
    if (!isWebAddress(trimmed) && !(folder_ && folder_->isOwnPhoto(trimmed))) {
        return {};
    }
    requested_.insert(key);
    waiting_.append({ trimmed, pixels });
    startLoading();
    return {};
}

void CatalogImageCache::startLoading()
{
    while (loading_ < maxLoading && !waiting_.isEmpty()) {
        // The latest ask first: it is what the view shows now.
        const Request next = waiting_.takeLast();
        // Counted before the coroutine starts, since finish() takes the count back. With four
        // loading and A, B, C waiting, C starts when one ends.
        ++loading_;
        detached(load(this, http_, !isWebAddress(next.reference), next), "Loading a menu picture");
    }
}

void CatalogImageCache::finish(const Request& request, const QImage& image)
{
    --loading_;
    const QString key = keyOf(request.reference, request.pixels);
    requested_.remove(key);
    if (image.isNull()) {
        // The whole set is dropped when full, which bounds its memory; the forgotten pictures may
        // then be tried once more.
        if (failed_.size() >= maxFailures) {
            failed_.clear();
        }
        failed_.insert(key);
    } else {
        const qint64 bytes = image.sizeInBytes();
        // QCache owns the pixmap from here and may delete it on a later insert, which is why
        // image() returns a copy.
        cache_.insert(key, new QPixmap(QPixmap::fromImage(image)), bytes);
        Q_EMIT loaded(request.reference);
    }
    startLoading();
}

QCoro::Task<> CatalogImageCache::load(
    QPointer<CatalogImageCache> self, std::shared_ptr<HttpClient> http, bool fromFile, Request request)
{
    QImage image;
    try {
        if (fromFile) {
            auto decoding = QtConcurrent::run(&thumbnailOfFile, request.reference, request.pixels);
            image = co_await std::move(decoding);
        } else {
            HttpRequest get;
            // On the service's own hosts over https, as every picture is.
            get.path = resolveImageUrl(request.reference);
            get.maxBodyBytes = picture_files::maxFileBytes;
            auto sending = http->send(get);
            const HttpResponse response = co_await std::move(sending);
            // Any other status leaves the image null, which finish() records as a failure.
            if (response.status >= 200 && response.status < 300) {
                auto decoding = QtConcurrent::run(&thumbnailOf, response.body, request.pixels);
                image = co_await std::move(decoding);
            }
        }
    } catch (const std::exception&) {
        // No picture: the placeholder stays.
    }
    // The cache may have been destroyed during an await; the result is then dropped.
    if (self) {
        self->finish(request, image);
    }
}

const Provider<std::shared_ptr<CatalogImageCache>> catalogImageCacheProvider { "catalogImageCacheProvider",
    [](Ref& ref) {
        // A client of its own: the service's client would add the restaurant's
        // tokens to a request for any address.
        auto http = std::make_shared<HttpClient>(ref.watch(httpClientSettingsProvider));
        ref.onDispose([http] { http->close(); });
        return std::make_shared<CatalogImageCache>(http, ref.watch(itemImageFolderProvider));
    } };

} // namespace dovrenta

#include "moc_catalog_image_cache.cpp"
