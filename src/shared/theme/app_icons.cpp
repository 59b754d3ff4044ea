/*
 * Draws single-colour SVG icons in a colour chosen at run time. An icon's enum value leads to a
 * resource file, whose bytes are read once and kept; render() paints them at the wanted pixel
 * size, tints them and stores the result in Qt's global pixmap cache. The QIcon overloads wrap
 * this in an icon engine that renders on demand, while AppIcons::pixmap calls render() directly.
 */
#include "shared/theme/app_icons.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <variant>

namespace dovrenta {

namespace {

// The base name of the icon's file, without folder or extension. A new enum value needs a case
// here and an SVG of that name in the resources; with no default branch, a compiler that checks
// enum switches can report a missing case.
const char* fileName(AppIcon icon)
{
    switch (icon) {
    case AppIcon::accountCircle:
        return "account_circle";
    case AppIcon::add:
        return "add";
    case AppIcon::arrowBack:
        return "arrow_back";
    case AppIcon::article:
        return "article";
    case AppIcon::barChart:
        return "bar_chart";
    case AppIcon::calendar:
        return "calendar";
    case AppIcon::check:
        return "check";
    case AppIcon::checkCircle:
        return "check_circle";
    case AppIcon::checklist:
        return "checklist";
    case AppIcon::cleaning:
        return "cleaning";
    case AppIcon::creditCard:
        return "credit_card";
    case AppIcon::chevronLeft:
        return "chevron_left";
    case AppIcon::chevronRight:
        return "chevron_right";
    case AppIcon::close:
        return "close";
    case AppIcon::cloudDone:
        return "cloud_done";
    case AppIcon::cloudOff:
        return "cloud_off";
    case AppIcon::cloudUpload:
        return "cloud_upload";
    case AppIcon::construction:
        return "construction";
    case AppIcon::copy:
        return "copy";
    case AppIcon::dashboard:
        return "dashboard";
    case AppIcon::deliveryTruck:
        return "delivery_truck";
    case AppIcon::edit:
        return "edit";
    case AppIcon::error:
        return "error";
    case AppIcon::expandLess:
        return "expand_less";
    case AppIcon::expandMore:
        return "expand_more";
    case AppIcon::filter:
        return "filter";
    case AppIcon::filterOff:
        return "filter_off";
    case AppIcon::groups:
        return "groups";
    case AppIcon::helpOutline:
        return "help_outline";
    case AppIcon::history:
        return "history";
    case AppIcon::home:
        return "home";
    case AppIcon::image:
        return "image";
    case AppIcon::inbox:
        return "inbox";
    case AppIcon::info:
        return "info";
    case AppIcon::kitchen:
        return "kitchen";
    case AppIcon::language:
        return "language";
    case AppIcon::location:
        return "location";
    case AppIcon::lock:
        return "lock";
    case AppIcon::logout:
        return "logout";
    case AppIcon::mailOpen:
        return "mail_open";
    case AppIcon::menu:
        return "menu";
    case AppIcon::menuBook:
        return "menu_book";
    case AppIcon::message:
        return "message";
    case AppIcon::minimize:
        return "minimize";
    case AppIcon::moreHorizontal:
        return "more_horizontal";
    case AppIcon::notifications:
        return "notifications";
    case AppIcon::openInFull:
        return "open_in_full";
    case AppIcon::openInNew:
        return "open_in_new";
    case AppIcon::payments:
        return "payments";
    case AppIcon::people:
        return "people";
    case AppIcon::person:
        return "person";
    case AppIcon::personSearch:
        return "person_search";
    case AppIcon::phone:
        return "phone";
    case AppIcon::pointOfSale:
        return "point_of_sale";
    case AppIcon::print:
        return "print";
    case AppIcon::qrCode:
        return "qr_code";
    case AppIcon::receiptLong:
        return "receipt_long";
    case AppIcon::refresh:
        return "refresh";
    case AppIcon::remove:
        return "remove";
    case AppIcon::restaurantMenu:
        return "restaurant_menu";
    case AppIcon::route:
        return "route";
    case AppIcon::save:
        return "save";
    case AppIcon::search:
        return "search";
    case AppIcon::seat:
        return "seat";
    case AppIcon::send:
        return "send";
    case AppIcon::searchOff:
        return "search_off";
    case AppIcon::settings:
        return "settings";
    case AppIcon::shield:
        return "shield";
    case AppIcon::sort:
        return "sort";
    case AppIcon::split:
        return "split";
    case AppIcon::sync:
        return "sync";
    case AppIcon::syncProblem:
        return "sync_problem";
    case AppIcon::tableRestaurant:
        return "table_restaurant";
    case AppIcon::trash:
        return "trash";
    case AppIcon::verifiedUser:
        return "verified_user";
    case AppIcon::wallet:
        return "wallet";
    case AppIcon::warning:
        return "warning";
    case AppIcon::wifiOff:
        return "wifi_off";
    }
    // Reached only by a value without a case, which then shows the info icon.
    return "info";
}

// Reads each file on first use and keeps its bytes for the rest of the run. The reference points
// into the hash, and a later call for another icon may insert and move entries, so use it before
// calling again.
const QByteArray& svgSource(AppIcon icon)
{
    static QHash<AppIcon, QByteArray> sources;
    auto it = sources.find(icon);
    if (it == sources.end()) {
        QFile file(AppIcons::resourcePath(icon));
        // A failed read is stored as an empty array, so it is not tried again, and isNull()
        // reports such an icon as null.
        it = sources.insert(icon, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return *it;
}

// Renders the icon's strokes and then paints `color` through them, so an SVG
// drawn in any single colour comes out in the colour asked for.
QPixmap render(AppIcon icon, const QColor& color, const QSize& logicalSize, qreal devicePixelRatio)
{
    // The size in device pixels: 24x24 at a ratio of 1.5 gives 36x36. A size that rounds to zero
    // gives a null pixmap.
    const QSize pixels = (QSizeF(logicalSize) * devicePixelRatio).toSize();
    if (pixels.isEmpty()) {
        return {};
    }
    // The key holds device pixels but not the ratio, so 24x24 at 2.0 and 48x48 at 1.0 share one
    // entry. The colour includes its alpha, which keeps a disabled icon apart from a normal one.
    const QString cacheKey = QStringLiteral("dovrenta-icon:%1:%2:%3x%4")
                                 .arg(static_cast<int>(icon))
                                 .arg(color.rgba())
                                 .arg(pixels.width())
                                 .arg(pixels.height());
    QPixmap cached;
    if (QPixmapCache::find(cacheKey, &cached)) {
        // Set on every hit, because the entry may have been drawn for another ratio.
        cached.setDevicePixelRatio(devicePixelRatio);
        return cached;
    }

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the tint below relies on zero alpha wherever
    // nothing is drawn.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is moved into the pixmap.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer renderer(svgSource(icon));
        const int side = qMin(pixels.width(), pixels.height());
        // The largest centred square, so the icon is not stretched: in 40x24 pixels the side is
        // 24, starting at x = 8, y = 0.
        const QRectF square((pixels.width() - side) / 2.0, (pixels.height() - side) / 2.0, side, side);
        renderer.render(&painter, square);
        // SourceIn keeps the fill only in proportion to the alpha already drawn: empty pixels stay
        // empty, and a half-covered edge pixel gets half the colour. The SVG's own colours are
        // lost.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(cacheKey, pixmap);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

// Holds an icon and either a fixed colour or a pointer to a ThemeColors member. The member is
// looked up at each render, so such an icon takes the colours in force at that moment instead of
// those at its creation.
class TintedIconEngine final : public QIconEngine {
public:
    using Tint = std::variant<QColor, QColor ThemeColors::*>;

    TintedIconEngine(AppIcon icon, Tint tint)
        : icon_(icon)
        , tint_(tint)
    { }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // Renders for the target's pixel ratio so the icon stays sharp on dense screens; a painter
        // without a device counts as 1.0.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, render(icon_, colorFor(mode), rect.size(), ratio));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // With a ratio of 1.0, the size is taken directly as pixels.
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        return render(icon_, colorFor(mode), size, scale);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // Reports the square that is really drawn: 40x24 gives 24x24.
        const int side = qMin(size.width(), size.height());
        return { side, side };
    }

    // QIcon clones its engine when a shared icon has to be detached; the caller owns the copy.
    QIconEngine* clone() const override { return new TintedIconEngine(icon_, tint_); }
    QString key() const override { return QStringLiteral("dovrenta-tinted-svg"); }
    // May read the SVG file if this icon has not been used yet.
    bool isNull() override { return svgSource(icon_).isEmpty(); }

private:
    QColor colorFor(QIcon::Mode mode) const
    {
        // Index 1 of the variant is the member pointer, applied here to the current theme colours.
        QColor color = std::holds_alternative<QColor>(tint_) ? std::get<QColor>(tint_)
                                                             : ThemeColors::of(nullptr).*std::get<1>(tint_);
        if (mode == QIcon::Disabled) {
            // Scales the existing alpha instead of replacing it: 1.0 becomes 0.38 and 0.5 becomes
            // 0.19. Other modes keep the plain colour.
            color.setAlphaF(color.alphaF() * 0.38);
        }
        return color;
    }

    AppIcon icon_;
    Tint tint_;
};

} // namespace

QIcon AppIcons::icon(AppIcon icon, const QColor& color)
{
    // QIcon takes ownership of the engine and deletes it.
    return QIcon(new TintedIconEngine(icon, color));
}

QIcon AppIcons::icon(AppIcon icon, QColor ThemeColors::*role)
{
    return QIcon(new TintedIconEngine(icon, role));
}

QPixmap AppIcons::pixmap(AppIcon icon, const QColor& color, int size, qreal devicePixelRatio)
{
    // The size is logical: 24 at a ratio of 2.0 gives a pixmap of 48x48 pixels.
    return render(icon, color, QSize(size, size), devicePixelRatio);
}

// AppIcon::arrowBack gives ":/dovrenta/icons/arrow_back.svg"; the leading ":/" makes QFile read
// from the resources built into the program.
QString AppIcons::resourcePath(AppIcon icon)
{
    return QStringLiteral(":/dovrenta/icons/") + QLatin1String(fileName(icon)) + QStringLiteral(".svg");
}

} // namespace dovrenta
