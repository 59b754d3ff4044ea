/*
 * Draws one table cell, or one whole entry as a card or tile, straight onto the view's painter
 * with no child widgets. paint() branches on the mode: a card or tile first calls paintFrame,
 * which paints the background and returns the inner rectangle that the rest is placed in, while a
 * table cell goes to the base class or gets the style's background and then the product or the
 * pill. Texts, picture reference and availability are read from the model's roles at paint time.
 * Sizes are fixed pixels, so the heights given by sizeHint and the offsets in the paint methods
 * must change together.
 */
#include "features/catalogue/presentation/catalogue_entry_delegate.h"

#include "features/catalogue/presentation/catalog_image_cache.h"
#include "features/catalogue/presentation/catalogue_entries_model.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/theme_colors.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace dovrenta {

namespace {

constexpr int gap = 12;

// The font is taken by value, so the option's own font stays unchanged. The size is in pixels
// because the text boxes it goes into have fixed pixel heights.
QFont withSize(QFont font, int pixels, bool bold)
{
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// One line of text in `area`, elided at its end; a name in another script
// is shaped with its script's family first.
void drawLine(QPainter* painter, const QRect& area, const QString& text, const QFont& font,
    const QColor& color, int flags = Qt::AlignLeft | Qt::AlignVCenter)
{
    // The font must be set before the metrics are read below, because the painter measures with
    // the font it holds at that moment. Font and pen stay changed on the painter afterwards.
    painter->setFont(fontForText(font, text));
    painter->setPen(color);
    // The painter's metrics: those of its device, which may differ from the screen's.
    painter->drawText(area, flags, painter->fontMetrics().elidedText(text, Qt::ElideRight, area.width()));
}

// The entry's picture in `box`, from the cache, which has it at the box's
// device pixels; the placeholder icon until then or without one.
void drawPicture(QPainter* painter, CatalogImageCache* images, const QModelIndex& product, const QRect& box,
    const ThemeColors& colors, qreal ratio)
{
    // The same rounded path is the backdrop and the clip for the picture. The backdrop stays
    // visible behind the icon and around a picture smaller than the box.
    QPainterPath rounded;
    rounded.addRoundedRect(box, 12, 12);
    painter->fillPath(rounded, colors.surfaceContainerHigh);
    // The cache is asked in device pixels: a box of 54 at a ratio of 1.5 asks for 81 by 81.
    // Without a cache, or while it returns a null pixmap, the icon below is painted.
    const QPixmap picture = images
        ? images->image(product.data(CatalogueEntriesModel::pictureRole).toString(),
            (QSizeF(box.size()) * ratio).toSize())
        : QPixmap();
    if (!picture.isNull()) {
        painter->save();
        painter->setClipPath(rounded);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // A picture smaller than the box is centred in it.
        const QSizeF shown = QSizeF(picture.size()) / ratio;
        // The picture's size was divided by the ratio to get back to the painter's units, so 81
        // device pixels at 1.5 fill 54 units and are not scaled up a second time.
        painter->drawPixmap(
            QRectF(QPointF(box.center()) - QPointF(shown.width(), shown.height()) / 2 + QPointF(0.5, 0.5),
                shown),
            picture, QRectF(picture.rect()));
        // Restoring brings back the clip that the caller had set; without it the rounded clip
        // would cut off the text painted next.
        painter->restore();
        return;
    }
    const QIcon icon = product.data(Qt::DecorationRole).value<QIcon>();
    // The icon takes half of the box: 27 pixels in the 54-pixel box of a card or tile, 22 in the
    // 44-pixel box of a table row.
    const int iconSize = box.width() / 2;
    icon.paint(painter, QRect(box.center() - QPoint(iconSize / 2, iconSize / 2), QSize(iconSize, iconSize)));
}

// The theme's colours as the window shows them: a view's own palette may be
// changed by its style sheet.
const ThemeColors& colorsOf(const QStyleOptionViewItem& option)
{
    return ThemeColors::of(option.widget ? option.widget->window() : nullptr);
}

} // namespace

// The delegate shares ownership of the picture cache, so the cache lives at least as long as the
// delegate does.
CatalogueEntryDelegate::CatalogueEntryDelegate(
    Mode mode, bool chevron, std::shared_ptr<CatalogImageCache> images, QObject* parent)
    : QStyledItemDelegate(parent)
    , mode_(mode)
    , chevron_(chevron)
    , images_(std::move(images))
{ }

// Cards and tiles take the width the view offers and a fixed height. For a table cell the base
// class measures the width from the content, and the height alone is replaced, so all rows are
// equally tall.
QSize CatalogueEntryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (mode_ != Mode::tableCell) {
        return { option.rect.width(), mode_ == Mode::card ? cardHeight : tileHeight };
    }
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(tableRowHeight);
    return size;
}

void CatalogueEntryDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (mode_ == Mode::card) {
        paintCard(painter, option, index);
        return;
    }
    if (mode_ == Mode::tile) {
        paintTile(painter, option, index);
        return;
    }
    const int column = index.column();
    if (column != CatalogueEntriesModel::product && column != CatalogueEntriesModel::status) {
        // The option is const, so the wrapping is set on a copy. The base class then paints the
        // cell's text over several lines, eliding what does not fit.
        QStyleOptionViewItem wrapped = option;
        wrapped.features |= QStyleOptionViewItem::WrapText;
        wrapped.textElideMode = Qt::ElideRight;
        QStyledItemDelegate::paint(painter, wrapped, index);
        return;
    }
    // The background (hover, selection, focus) as the style draws it, then our content.
    QStyleOptionViewItem background = option;
    // initStyleOption fills in the cell's text and icon. Both are cleared again, or the style
    // would draw them underneath the content painted below.
    initStyleOption(&background, index);
    background.text.clear();
    background.icon = QIcon();
    const QWidget* widget = option.widget;
    (widget ? widget->style() : QApplication::style())
        ->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
    // The view goes on using this painter for other cells, so the clip and the antialiasing set
    // here must be undone by restore() at the end.
    painter->save();
    // A row draws inside itself, however tall its text's marks stack.
    painter->setClipRect(option.rect, Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect area = option.rect.adjusted(gap, 0, -gap, 0);
    if (column == CatalogueEntriesModel::product) {
        paintProduct(painter, option, index, area, 44);
    } else {
        paintPill(painter, option, index, QPoint(area.left(), area.center().y()));
    }
    painter->restore();
}

// Paints the picture at the left and the texts beside it. The name is centred in the full height
// when there is no description; otherwise the two lines meet at the middle. The caller has to set
// clip and antialiasing.
void CatalogueEntryDelegate::paintProduct(QPainter* painter, const QStyleOptionViewItem& option,
    const QModelIndex& index, QRect area, int pictureSize) const
{
    const ThemeColors& colors = colorsOf(option);
    const qreal ratio = option.widget ? option.widget->devicePixelRatioF() : 1.0;
    // QRect::center() rounds down, hence the added 1: in a row from 0 to 63 the centre is 31, and
    // 31 - 22 + 1 = 10 leaves 10 pixels above and below a picture of 44.
    const QRect picture(area.left(), area.center().y() - pictureSize / 2 + 1, pictureSize, pictureSize);
    drawPicture(painter, images_.get(), index, picture, colors, ratio);
    QRect text = area.adjusted(pictureSize + gap, 0, 0, 0);
    const QString description = index.data(CatalogueEntriesModel::descriptionRole).toString();
    const QFont nameFont = withSize(option.font, 14, true);
    if (description.isEmpty()) {
        drawLine(painter, text, index.data(Qt::DisplayRole).toString(), nameFont, colors.onSurface);
        return;
    }
    const int half = text.height() / 2;
    drawLine(painter, QRect(text.left(), text.top(), text.width(), half),
        index.data(Qt::DisplayRole).toString(), nameFont, colors.onSurface, Qt::AlignLeft | Qt::AlignBottom);
    // In an area 64 high the name takes the upper 32 pixels, aligned to their bottom, and the
    // description starts at 34 with 30 left.
    drawLine(painter, QRect(text.left(), text.top() + half + 2, text.width(), half - 2), description,
        withSize(option.font, 12, false), colors.onSurfaceVariant, Qt::AlignLeft | Qt::AlignTop);
}

// `at` is the left end and the vertical centre of the pill, not its top left corner; the pill
// reaches 12 pixels up from it and is 24 high.
void CatalogueEntryDelegate::paintPill(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, QPoint at) const
{
    const ThemeColors& colors = colorsOf(option);
    const bool available = index.data(CatalogueEntriesModel::availableRole).toBool();
    const QColor tone = available ? colors.primary : colors.error;
    QColor fill = tone;
    // Fill and text share one colour; the fill is made nearly transparent so that the text stays
    // readable on it.
    fill.setAlphaF(0.12);
    const QFont font = withSize(option.font, 12, true);
    const QString text = index.data(CatalogueEntriesModel::statusTextRole).toString();
    painter->setFont(font);
    const QFontMetrics metrics = painter->fontMetrics();
    // The width follows the text as measured in the pill's bold font, plus 10 pixels on either
    // side: a text 60 wide gives a pill of 80.
    const QRect pill(at.x(), at.y() - 12, metrics.horizontalAdvance(text) + 20, 24);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(pill, 12, 12);
    drawLine(painter, pill, text, font, tone, Qt::AlignCenter);
}

// Stacks name, category line, portions and pill to the right of the picture. The data is read from
// the product column of the row, whichever column the index names.
void CatalogueEntryDelegate::paintCard(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ThemeColors& colors = colorsOf(option);
    painter->save();
    // A row draws inside itself, however tall its text's marks stack.
    painter->setClipRect(option.rect, Qt::IntersectClip);
    const QRect inner = paintFrame(painter, option);
    const qreal ratio = option.widget ? option.widget->devicePixelRatioF() : 1.0;
    drawPicture(painter, images_.get(), index.sibling(index.row(), CatalogueEntriesModel::product),
        QRect(inner.left(), inner.top(), 54, 54), colors, ratio);
    int right = inner.right();
    if (chevron_) {
        AppIcons::icon(AppIcon::chevronRight, colors.onSurfaceVariant)
            .paint(painter, QRect(right - 20, inner.center().y() - 10, 20, 20));
        // The text gives up 28 pixels, 20 for the icon and 8 for the gap, so that a long name is
        // elided before it reaches the chevron.
        right -= 28;
    }
    const int left = inner.left() + 54 + gap;
    const int width = right - left;
    const QModelIndex product = index.sibling(index.row(), CatalogueEntriesModel::product);
    drawLine(painter, QRect(left, inner.top(), width, 20), product.data(Qt::DisplayRole).toString(),
        withSize(option.font, 14, true), colors.onSurface);
    drawLine(painter, QRect(left, inner.top() + 20, width, 18),
        product.data(CatalogueEntriesModel::categoryLineRole).toString(), withSize(option.font, 12, false),
        colors.onSurfaceVariant);
    const QFont small = withSize(option.font, 12, false);
    const QString portions = product.data(CatalogueEntriesModel::portionsRole).toString();
    // The metrics taken below belong to this font, so it must be set first.
    painter->setFont(small);
    painter->setPen(colors.onSurface);
    const QRect portionsArea(left, inner.top() + 40, width, 32);
    const QFontMetrics metrics = painter->fontMetrics();
    // Two lines at most, broken at a space, the second elided.
    int fits = portions.size();
    // Steps back from one space to the one before until the head fits. With "Full, Half, Quarter"
    // too wide at 19 characters, the space at 11 is tried next, giving "Full, Half," and then
    // "Quarter" on the second line.
    while (fits > 0 && metrics.horizontalAdvance(portions.left(fits)) > width) {
        fits = portions.lastIndexOf(u' ', fits - 1);
    }
    // Without a space to break at, or with an empty text, everything goes on the first line,
    // elided, and the second line is skipped.
    fits = fits <= 0 ? portions.size() : fits;
    painter->drawText(QRect(left, portionsArea.top(), width, 16), Qt::AlignLeft | Qt::AlignVCenter,
        metrics.elidedText(portions.left(fits), Qt::ElideRight, width));
    if (fits < portions.size()) {
        painter->drawText(QRect(left, portionsArea.top() + 16, width, 16), Qt::AlignLeft | Qt::AlignVCenter,
            metrics.elidedText(portions.mid(fits).trimmed(), Qt::ElideRight, width));
    }
    // The anchor is the pill's centre line, so it lies 12 pixels, half the pill's height, above
    // the inner bottom edge.
    paintPill(painter, option, product, QPoint(left, inner.bottom() - 12));
    painter->restore();
}

// Leaves antialiasing, pen and brush changed on the painter, so callers save it first. A card row
// of 124 gives a card of 116 and an inner height of 92; a tile of 104 gives 96 and 72.
QRect CatalogueEntryDelegate::paintFrame(QPainter* painter, const QStyleOptionViewItem& option) const
{
    const ThemeColors& colors = colorsOf(option);
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(0, 4, 0, -4);
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool selected = option.state & QStyle::State_Selected;
    const bool focused = option.state & QStyle::State_HasFocus;
    // Selection and focus change the border and hovering changes the fill, so both can be seen at
    // once.
    painter->setPen(
        QPen(selected || focused ? colors.primary : colors.outlineVariant, selected || focused ? 2 : 1));
    painter->setBrush(hovered ? colors.surfaceContainerHigh : colors.card);
    // The half-pixel inset puts a 1-pixel border on pixel centres; on whole coordinates
    // antialiasing would smear it over two pixels.
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    return card.adjusted(14, 12, -14, -12);
}

// Shares the frame, picture and two text lines with the card layout, but ends in a row of
// ingredient chips instead of portions and pill.
void CatalogueEntryDelegate::paintTile(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ThemeColors& colors = colorsOf(option);
    painter->save();
    // A row draws inside itself, however tall its text's marks stack.
    painter->setClipRect(option.rect, Qt::IntersectClip);
    const QRect inner = paintFrame(painter, option);
    const qreal ratio = option.widget ? option.widget->devicePixelRatioF() : 1.0;
    const QModelIndex product = index.sibling(index.row(), CatalogueEntriesModel::product);
    drawPicture(painter, images_.get(), product, QRect(inner.left(), inner.top(), 54, 54), colors, ratio);
    int right = inner.right();
    if (chevron_) {
        AppIcons::icon(AppIcon::edit, colors.onSurfaceVariant)
            .paint(painter, QRect(right - 22, inner.center().y() - 11, 22, 22));
        right -= 32;
    }
    const int left = inner.left() + 54 + gap;
    const int width = right - left;
    drawLine(painter, QRect(left, inner.top(), width, 20), product.data(Qt::DisplayRole).toString(),
        withSize(option.font, 14, true), colors.onSurface);
    drawLine(painter, QRect(left, inner.top() + 20, width, 18),
        product.data(CatalogueEntriesModel::tileLineRole).toString(), withSize(option.font, 12, false),
        colors.onSurfaceVariant);
    const QFont chipFont = withSize(option.font, 11, false);
    painter->setFont(chipFont);
    // The metrics are a copy, so they stay those of the chip font while drawLine changes the
    // painter's font inside the loop.
    const QFontMetrics metrics = painter->fontMetrics();
    int x = left;
    for (const QString& ingredient : product.data(CatalogueEntriesModel::ingredientsRole).toStringList()) {
        // The chip is cut to the space left. With 50 pixels left, a text 70 wide gets a chip of 50
        // and is elided; x then lies past the right edge, the next width is negative, and the loop
        // ends.
        const int chipWidth = std::min(metrics.horizontalAdvance(ingredient) + 18, right - x);
        if (chipWidth < 24) {
            break;
        }
        const QRect chip(x, inner.top() + 44, chipWidth, 22);
        // Pen and brush are set for each chip anew, since drawLine leaves the text colour as the
        // pen.
        painter->setPen(QPen(colors.outlineVariant, 1));
        painter->setBrush(colors.surfaceContainerLow);
        painter->drawRoundedRect(QRectF(chip).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        drawLine(painter, chip.adjusted(8, 0, -8, 0), ingredient, chipFont, colors.onSurfaceVariant);
        x += chipWidth + 6;
    }
    painter->restore();
}

} // namespace dovrenta

#include "moc_catalogue_entry_delegate.cpp"
