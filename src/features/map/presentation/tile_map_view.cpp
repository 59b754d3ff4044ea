#include "features/map/presentation/tile_map_view.h"

#include "shared/theme/app_icons.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace dovrenta {

namespace {

constexpr int overlayMargin = 10;
constexpr int wheelStep = 120;

QPushButton* zoomButton(AppIcon icon, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setIcon(AppIcons::icon(icon, &ThemeColors::onSecondaryContainer));
    button->setIconSize({ 20, 20 });
    setButtonStyle(button, ButtonStyle::tonal);
    button->setFixedSize(44, 44);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

TileMapView::TileMapView(TileSource* tiles, QString attributionUrl, QWidget* parent)
    : QWidget(parent)
    , tiles_(tiles)
    , zoomIn_(zoomButton(AppIcon::add, this))
    , zoomOut_(zoomButton(AppIcon::remove, this))
    , attribution_(new QLabel(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::OpenHandCursor);
    setMinimumSize(200, 200);
    tiles_->setParent(this);
    attribution_->setText(
        QStringLiteral("<a href=\"%1\">OpenStreetMap contributors</a>").arg(attributionUrl.toHtmlEscaped()));
    attribution_->setTextFormat(Qt::RichText);
    attribution_->setOpenExternalLinks(true);
    attribution_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    attribution_->setAutoFillBackground(true);
    attribution_->setContentsMargins(6, 2, 6, 2);
    connect(zoomIn_, &QPushButton::clicked, this, [this] { zoomBy(1, true); });
    connect(zoomOut_, &QPushButton::clicked, this, [this] { zoomBy(-1, true); });
    connect(tiles_, &TileSource::tileReady, this, [this](const TileKey& key) {
        if (key.zoom == zoom_) {
            update();
        }
    });
    centerPixel_ = WebMercator::project({}, zoom_);
}

MapCoordinates TileMapView::center() const
{
    return WebMercator::unproject(centerPixel_, zoom_);
}

void TileMapView::moveTo(const MapCoordinates& center, int zoom)
{
    if (!std::isfinite(center.latitude) || !std::isfinite(center.longitude)) {
        return; // no place: the map stays where it is
    }
    zoom_ = std::clamp(zoom, minZoom, maxZoom);
    centerPixel_ = WebMercator::project(center, zoom_);
    changed(false);
}

void TileMapView::panBy(QPointF pixels, bool byUser)
{
    if (!std::isfinite(pixels.x()) || !std::isfinite(pixels.y())) {
        return;
    }
    const double size = WebMercator::worldSize(zoom_);
    double x = std::fmod(centerPixel_.x() - pixels.x(), size);
    if (x < 0) {
        x += size;
    }
    // The pin never leaves the grid's rows.
    const double y = std::clamp(centerPixel_.y() - pixels.y(), 0.0, size);
    centerPixel_ = { x, y };
    changed(byUser);
}

void TileMapView::zoomBy(int steps, bool byUser)
{
    const int zoom = std::clamp(zoom_ + steps, minZoom, maxZoom);
    if (zoom == zoom_) {
        return;
    }
    centerPixel_ *= std::ldexp(1.0, zoom - zoom_);
    zoom_ = zoom;
    changed(byUser);
}

void TileMapView::setZoomTooltips(const QString& zoomIn, const QString& zoomOut)
{
    zoomIn_->setToolTip(plainToolTip(zoomIn));
    zoomIn_->setAccessibleName(zoomIn);
    zoomOut_->setToolTip(plainToolTip(zoomOut));
    zoomOut_->setAccessibleName(zoomOut);
}

void TileMapView::changed(bool byUser)
{
    zoomIn_->setEnabled(zoom_ < maxZoom);
    zoomOut_->setEnabled(zoom_ > minZoom);
    requestVisibleTiles();
    update();
    Q_EMIT centerChanged(center(), byUser);
}

QSet<TileKey> TileMapView::visibleTiles() const
{
    QSet<TileKey> keys;
    const int count = 1 << zoom_;
    const QPointF topLeft = centerPixel_ - QPointF(width() / 2.0, height() / 2.0);
    const int firstColumn = int(std::floor(topLeft.x() / WebMercator::tileSize));
    const int lastColumn = int(std::floor((topLeft.x() + width() - 1) / WebMercator::tileSize));
    const int firstRow = std::max(0, int(std::floor(topLeft.y() / WebMercator::tileSize)));
    const int lastRow
        = std::min(count - 1, int(std::floor((topLeft.y() + height() - 1) / WebMercator::tileSize)));
    for (int column = firstColumn; column <= lastColumn && column - firstColumn < count; ++column) {
        for (int row = firstRow; row <= lastRow; ++row) {
            keys.insert({ zoom_, ((column % count) + count) % count, row });
        }
    }
    return keys;
}

void TileMapView::requestVisibleTiles()
{
    if (!isVisible()) {
        return; // asked once it is shown
    }
    const QSet<TileKey> wanted = visibleTiles();
    tiles_->cancelExcept(wanted);
    for (const TileKey& key : wanted) {
        tiles_->request(key);
    }
}

void TileMapView::paintEvent(QPaintEvent*)
{
    const ThemeColors& colors = ThemeColors::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), colors.surfaceContainerHigh);
    const int count = 1 << zoom_;
    const QPointF topLeft = centerPixel_ - QPointF(width() / 2.0, height() / 2.0);
    const int firstColumn = int(std::floor(topLeft.x() / WebMercator::tileSize));
    const int firstRow = int(std::floor(topLeft.y() / WebMercator::tileSize));
    for (int column = firstColumn; (column * WebMercator::tileSize) - topLeft.x() < width(); ++column) {
        for (int row = std::max(0, firstRow);
             row < count && (row * WebMercator::tileSize) - topLeft.y() < height(); ++row) {
            const TileKey key { zoom_, ((column % count) + count) % count, row };
            if (const QPixmap* tile = tiles_->cached(key)) {
                const QPointF at(column * double(WebMercator::tileSize) - topLeft.x(),
                    row * double(WebMercator::tileSize) - topLeft.y());
                painter.drawPixmap(at.toPoint(), *tile);
            }
        }
    }
    paintPin(painter);
    if (hasFocus()) {
        painter.setPen(QPen(colors.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void TileMapView::paintPin(QPainter& painter) const
{
    const ThemeColors& colors = ThemeColors::of(this);
    const QPointF tip(width() / 2.0, height() / 2.0);
    constexpr double radius = 12;
    const QPointF head = tip - QPointF(0, radius * 2.4);
    QPainterPath pin;
    pin.moveTo(tip);
    pin.arcTo(QRectF(head - QPointF(radius, radius), QSizeF(radius * 2, radius * 2)), -60, 300);
    pin.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.onError, 2));
    painter.setBrush(colors.error);
    painter.drawPath(pin);
    painter.setBrush(colors.onError);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(head, radius / 2.6, radius / 2.6);
}

void TileMapView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    requestVisibleTiles();
}

void TileMapView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    tiles_->cancelAll();
}

void TileMapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
    requestVisibleTiles();
}

void TileMapView::placeOverlays()
{
    zoomIn_->move(width() - zoomIn_->width() - overlayMargin, height() / 2 - zoomIn_->height() - 2);
    zoomOut_->move(width() - zoomOut_->width() - overlayMargin, height() / 2 + 2);
    attribution_->adjustSize();
    attribution_->move(width() - attribution_->width(), height() - attribution_->height());
}

void TileMapView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragFrom_ = event->position();
        setCursor(Qt::ClosedHandCursor);
    }
    QWidget::mousePressEvent(event);
}

void TileMapView::mouseMoveEvent(QMouseEvent* event)
{
    if (dragFrom_) {
        const QPointF delta = event->position() - *dragFrom_;
        dragFrom_ = event->position();
        panBy(delta, true);
    }
}

void TileMapView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragFrom_.reset();
        setCursor(Qt::OpenHandCursor);
    }
}

void TileMapView::wheelEvent(QWheelEvent* event)
{
    wheelRemainder_ += event->angleDelta().y();
    const int steps = wheelRemainder_ / wheelStep;
    wheelRemainder_ -= steps * wheelStep;
    if (steps != 0) {
        zoomBy(steps, true);
    }
    event->accept();
}

void TileMapView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        panBy({ keyPanPixels, 0 }, true);
        break;
    case Qt::Key_Right:
        panBy({ -keyPanPixels, 0 }, true);
        break;
    case Qt::Key_Up:
        panBy({ 0, keyPanPixels }, true);
        break;
    case Qt::Key_Down:
        panBy({ 0, -keyPanPixels }, true);
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomBy(1, true);
        break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        zoomBy(-1, true);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace dovrenta

#include "moc_tile_map_view.cpp"
