#include "features/map/presentation/tile_source.h"

#include <QFutureWatcher>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

namespace dovrenta {

namespace {

// The biggest tile answer read; a tile is a few dozen kilobytes.
constexpr qint64 maxTileBytes = 2 * 1024 * 1024;

// Runs `work` on the thread pool and `done(result)` on `context`'s thread
// afterwards, unless `context` is gone by then.
template <typename Work, typename Done> void offThread(QObject* context, Work work, Done done)
{
    using Result = decltype(work());
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)] {
        done(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

} // namespace

TileSource::TileSource(TileSourceSettings settings, QObject* parent)
    : QObject(parent)
    , settings_(std::move(settings))
    , network_(std::make_unique<QNetworkAccessManager>())
    , memory_(settings_.memoryTileLimit)
{
    if (!settings_.diskFolder.isEmpty()) {
        disk_ = std::make_shared<TileDiskCache>(settings_.diskFolder, settings_.diskByteLimit);
    }
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

TileSource::~TileSource()
{
    cancelAll();
}

void TileSource::request(const TileKey& key)
{
    if (memory_.contains(key) || pending_.contains(key)) {
        return;
    }
    const int id = nextLoadId_++;
    pending_.insert(key, Load { .id = id });
    if (disk_) {
        readFromDisk(key, id);
    } else {
        download(key, id);
    }
}

void TileSource::cancelExcept(const QSet<TileKey>& wanted)
{
    for (auto load = pending_.begin(); load != pending_.end();) {
        if (wanted.contains(load.key())) {
            ++load;
            continue;
        }
        const QPointer<QNetworkReply> reply = load->reply;
        load = pending_.erase(load);
        ++cancelledLoads_;
        if (reply) {
            ++abortedDownloads_;
            reply->abort();
        }
    }
}

bool TileSource::isCurrent(const TileKey& key, int id) const
{
    const auto load = pending_.constFind(key);
    return load != pending_.cend() && load->id == id;
}

void TileSource::readFromDisk(const TileKey& key, int id)
{
    offThread(
        this,
        [disk = disk_, key] {
            const std::optional<QByteArray> bytes = disk->read(key);
            return bytes ? QImage::fromData(*bytes) : QImage();
        },
        [this, key, id](const QImage& image) {
            if (!isCurrent(key, id)) {
                return;
            }
            if (image.isNull()) {
                download(key, id);
            } else {
                finish(key, image);
            }
        });
}

void TileSource::download(const TileKey& key, int id)
{
    QNetworkRequest message { QUrl(WebMercator::tileUrl(settings_.urlTemplate, key)) };
    message.setRawHeader("User-Agent", settings_.userAgent);
    message.setRawHeader("Accept", "image/png,image/*");
    message.setSslConfiguration(settings_.http.tls);
    message.setTransferTimeout(int(settings_.http.receiveTimeout.count()));
    QNetworkReply* reply = network_->get(message);
    // The network thread reads no further than one tile ahead of this one, so
    // a flooding answer is held back by the connection rather than buffered.
    reply->setReadBufferSize(maxTileBytes + 1);
    ++downloads_;
    pending_[key].reply = reply;
    // An answer that announces or brings more than a tile's bytes is cut off at once.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxTileBytes) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxTileBytes) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, key, id] {
        reply->deleteLater();
        if (!isCurrent(key, id)) {
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
            pending_.remove(key); // asked again when the view next needs it
            return;
        }
        decodeDownload(key, id, reply->read(maxTileBytes));
    });
}

void TileSource::decodeDownload(const TileKey& key, int id, QByteArray bytes)
{
    offThread(
        this,
        [disk = disk_, key, bytes = std::move(bytes)] {
            QImage image = QImage::fromData(bytes);
            if (!image.isNull() && disk) {
                disk->write(key, bytes);
            }
            return image;
        },
        [this, key, id](const QImage& image) {
            if (!isCurrent(key, id)) {
                return;
            }
            if (image.isNull()) {
                pending_.remove(key);
                return;
            }
            finish(key, image);
        });
}

void TileSource::finish(const TileKey& key, const QImage& image)
{
    pending_.remove(key);
    memory_.insert(key, new QPixmap(QPixmap::fromImage(image)));
    Q_EMIT tileReady(key);
}

} // namespace dovrenta

#include "moc_tile_source.cpp"
