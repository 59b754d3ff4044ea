#pragma once

#include "core/state/providers.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>

#include <memory>

namespace dovrenta {

class HttpClient;

// The pictures of menu items, kept in memory for the run. Only http and https
// addresses are loaded, over a client that sends no credentials (the address
// may be anyone's); any other reference, a file path included, is never read
// and shows the placeholder.
class CatalogImageCache : public QObject {
    Q_OBJECT

public:
    static constexpr int maxImages = 256;
    static constexpr qint64 maxImageBytes = 4 * 1024 * 1024;

    explicit CatalogImageCache(std::shared_ptr<HttpClient> http, QObject* parent = nullptr);

    // The loaded picture of `reference`; a null pixmap while it loads, when it
    // failed, or for a reference that is not an http(s) address. The first
    // ask starts the loading.
    QPixmap image(const QString& reference);

Q_SIGNALS:
    // A picture arrived; views repaint.
    void loaded(const QString& reference);

private:
    static QCoro::Task<> load(
        QPointer<CatalogImageCache> self, std::shared_ptr<HttpClient> http, QString url);

    std::shared_ptr<HttpClient> http_;
    QHash<QString, QPixmap> images_;
    QSet<QString> requested_;
};

extern const Provider<std::shared_ptr<CatalogImageCache>> catalogImageCacheProvider;

} // namespace dovrenta
