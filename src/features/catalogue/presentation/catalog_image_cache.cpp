#include "features/catalogue/presentation/catalog_image_cache.h"

#include "core/api/http_client.h"
#include "core/api/http_client_provider.h"
#include "core/utils/detached.h"

#include <QPointer>
#include <QUrl>

namespace dovrenta {

namespace {

bool isWebAddress(const QUrl& url)
{
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        && !url.host().isEmpty();
}

} // namespace

CatalogImageCache::CatalogImageCache(std::shared_ptr<HttpClient> http, QObject* parent)
    : QObject(parent)
    , http_(std::move(http))
{ }

QPixmap CatalogImageCache::image(const QString& reference)
{
    const QString trimmed = reference.trimmed();
    if (const auto found = images_.constFind(trimmed); found != images_.cend()) {
        return *found;
    }
    if (!requested_.contains(trimmed) && isWebAddress(QUrl(trimmed, QUrl::StrictMode))) {
        if (requested_.size() >= maxImages) {
            images_.clear();
            requested_.clear();
        }
        requested_.insert(trimmed);
        detached(load(this, http_, trimmed), "Loading a menu picture");
    }
    return {};
}

QCoro::Task<> CatalogImageCache::load(
    QPointer<CatalogImageCache> self, std::shared_ptr<HttpClient> http, QString url)
{
    HttpRequest request;
    request.path = url;
    request.maxBodyBytes = maxImageBytes;
    auto sending = http->send(request);
    const HttpResponse response = co_await std::move(sending);
    QPixmap image;
    if (response.status < 200 || response.status >= 300 || !image.loadFromData(response.body) || !self) {
        co_return;
    }
    self->images_.insert(url, image);
    Q_EMIT self->loaded(url);
}

const Provider<std::shared_ptr<CatalogImageCache>> catalogImageCacheProvider { "catalogImageCacheProvider",
    [](Ref& ref) {
        // A client of its own: the service's client would add the restaurant's
        // tokens to a request for any address.
        auto http = std::make_shared<HttpClient>(ref.watch(httpClientSettingsProvider));
        ref.onDispose([http] { http->close(); });
        return std::make_shared<CatalogImageCache>(http);
    } };

} // namespace dovrenta
