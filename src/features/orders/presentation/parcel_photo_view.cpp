/*
 * Draws one parcel photo from a picture cache that the views of a container share. The constructor
 * turns the given address into a reference once, and each paint asks the cache for that reference
 * at the current size. While the cache has no picture a placeholder is drawn, and its loaded
 * signal brings the next paint.
 */
#include "features/orders/presentation/parcel_photo_view.h"

#include "core/api/api_client.h"
#include "core/api/http_client.h"
#include "core/api/http_client_provider.h"
#include "features/catalogue/presentation/catalog_image_cache.h"
#include "shared/media/photo_folder.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/theme_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace dovrenta {

const Provider<std::shared_ptr<CatalogImageCache>> parcelImageCacheProvider { "parcelImageCacheProvider",
    [](Ref& ref) {
        // A client of its own: the service's client would add the restaurant's
        // tokens to a request for any address.
        auto http = std::make_shared<HttpClient>(ref.watch(httpClientSettingsProvider));
        // The handler holds its own reference to the client, so the client still exists when the
        // provider is disposed and can be closed then.
        ref.onDispose([http] { http->close(); });
        return std::make_shared<CatalogImageCache>(http, ref.watch(devicePhotoFolderProvider));
    } };

namespace {

// A photo of this device's own folder is read from its file; anything else is
// an address of the service (a path such as "/storage/..." on its origin).
QString pictureReference(const PhotoFolder& photos, const QString& imageUrl)
{
    const QString trimmed = imageUrl.trimmed();
    // Tested first, so a photo of this device is kept as a path and not resolved as an address.
    // Text that passes neither test gives an empty reference and never reaches the cache.
    if (photos.isOwnPhoto(trimmed)) {
        return trimmed;
    }
    return isRemoteImageUrl(trimmed) ? resolveImageUrl(trimmed) : QString();
}

} // namespace

// The reference has no setter: another photo needs a new view, which is what PhotoCaptureCard
// makes on each redraw.
ParcelPhotoView::ParcelPhotoView(
    ProviderContainer& container, const QString& imageUrl, QString badge, QWidget* parent)
    : QWidget(parent)
    , images_(container.read(parcelImageCacheProvider))
    , reference_(pictureReference(*container.read(devicePhotoFolderProvider), imageUrl))
    , badge_(std::move(badge))
{
    setObjectName(QStringLiteral("parcelPhoto"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets a layout ask heightForWidth(): a width of 320 gives a height of 180.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The cache reports pictures for all its views, so each one repaints only for its own
    // reference.
    connect(images_.get(), &CatalogImageCache::loaded, this, [this](const QString& reference) {
        if (reference == reference_) {
            update();
        }
    });
}

QPixmap ParcelPhotoView::picture() const
{
    // Asks in device pixels to stay sharp on dense screens: 640 by 360 at a ratio of 1.5 becomes
    // 960 by 540.
    return images_->image(reference_, size() * devicePixelRatioF());
}

// Asks the cache again instead of remembering the last paint, so the answer can change before the
// repaint.
bool ParcelPhotoView::showsPicture() const
{
    return !picture().isNull();
}

void ParcelPhotoView::paintEvent(QPaintEvent*)
{
    const ThemeColors& colors = ThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect(), 18, 18);
    painter.setClipPath(clip);
    QPixmap shown = picture();
    if (shown.isNull()) {
        painter.fillRect(rect(), colors.surfaceContainerHighest);
        // A third of the height, capped at 48: a view 90 high gets an icon of 30, one 360 high
        // gets 48.
        const int side = std::min(48, height() / 3);
        const QRect icon(rect().center() - QPoint(side / 2, side / 2), QSize(side, side));
        AppIcons::icon(AppIcon::image, &ThemeColors::onSurfaceVariant).paint(&painter, icon);
    } else {
        shown.setDevicePixelRatio(devicePixelRatioF());
        painter.drawPixmap(rect(), shown);
    }
    if (badge_.isEmpty()) {
        return;
    }
    // The badge: a dark pill with light text, readable over any photo.
    QFont font = this->font();
    font.setBold(true);
    font.setPixelSize(12);
    painter.setFont(font);
    const QRect text = painter.fontMetrics().boundingRect(badge_);
    // Adds 10 pixels on each side and 5 above and below: text of 60 by 14 gives a pill of 80 by
    // 24, whose radius of 12 makes the ends half circles.
    const QRect pill(12, 12, text.width() + 20, text.height() + 10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 150));
    painter.drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
    painter.setPen(Qt::white);
    painter.drawText(pill, Qt::AlignCenter, badge_);
}

} // namespace dovrenta

#include "moc_parcel_photo_view.cpp"
