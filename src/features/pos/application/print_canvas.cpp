/*
 * Lays out a document from top to bottom: each block is placed at y_, which then moves down by the
 * height the block took. With a paged device the blocks are also painted; with only a width there
 * is no painter, but the same calls advance y_ by the same arithmetic, so a layout can be measured
 * before it is printed.
 */
#include "features/pos/application/print_canvas.h"

#include "features/pos/application/qr_code.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>

namespace dovrenta {

QStringList printFontFamilies()
{
    // Qt tries the families in order, so the later ones supply the Indian scripts that the first
    // lacks.
    return { QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Malayalam"),
        QStringLiteral("Noto Sans Devanagari"), QStringLiteral("Noto Sans Tamil"),
        QStringLiteral("Noto Sans Bengali"), QStringLiteral("Noto Sans Telugu"),
        QStringLiteral("Noto Sans Kannada") };
}

namespace {

// Measuring needs a device of the printing resolution.
QPaintDevice& measuringDevice()
{
    // 72 / 0.0254 rounds to 2835 dots per metre, about 72 dpi, so one pixel is one point. Static
    // because canvases keep a pointer to it.
    static QImage image = [] {
        QImage made(1, 1, QImage::Format_ARGB32);
        made.setDotsPerMeterX(qRound(72 / 0.0254));
        made.setDotsPerMeterY(qRound(72 / 0.0254));
        return made;
    }();
    return image;
}

} // namespace

PrintCanvas::PrintCanvas(QPagedPaintDevice& device, double baseSize)
    : device_(&device)
    , width_(device.pageLayout().paintRect(QPageLayout::Point).width())
    , baseSize_(baseSize)
{
    // The device must outlive the canvas, which keeps its address and an open painter on it.
    // Widths are in points and no scaling is set, so the device should work at 72 dpi.
    painter_.emplace(&device);
    painter_->setPen(Qt::black);
}

PrintCanvas::PrintCanvas(double width, double baseSize)
    : device_(&measuringDevice())
    , width_(width)
    , baseSize_(baseSize)
{ }

QFont PrintCanvas::font(Style style) const
{
    QFont font;
    font.setFamilies(printFontFamilies());
    font.setPointSizeF(style.size > 0 ? style.size : baseSize_);
    font.setBold(style.bold);
    return font;
}

double PrintCanvas::paintText(
    const QString& text, const QFont& font, const QRectF& box, Qt::Alignment alignment)
{
    // The same flags serve measuring and drawing, so wrapped lines count in the returned height.
    const int flags = int(alignment) | Qt::AlignTop | Qt::TextWordWrap;
    const QRectF needed = QFontMetricsF(font, device_).boundingRect(box, flags, text);
    if (painter_) {
        painter_->setFont(font);
        painter_->drawText(box, flags, text);
    }
    return needed.height();
}

void PrintCanvas::text(const QString& text, Style style, Qt::Alignment alignment, double indent)
{
    // The box is practically bottomless, so wrapped text is limited by width alone.
    const QRectF box(indent, y_, width_ - indent, 1e6);
    y_ += paintText(text, font(style), box, alignment);
}

void PrintCanvas::row(const QString& label, const QString& value, bool bold)
{
    const QFont rowFont = font({ .bold = bold });
    const double valueWidth = QFontMetricsF(rowFont, device_).horizontalAdvance(value);
    // Keeps 4 points between label and value: at width 200 a value of 50 leaves the label 146. The
    // value itself gets the full width and wraps if longer; the taller side sets the row's height.
    const double labelWidth = std::max(0.0, width_ - valueWidth - 4);
    const double labelHeight = paintText(label, rowFont, QRectF(0, y_, labelWidth, 1e6), Qt::AlignLeft);
    const double valueHeight = paintText(value, rowFont, QRectF(0, y_, width_, 1e6), Qt::AlignRight);
    y_ += std::max(labelHeight, valueHeight);
}

void PrintCanvas::divider()
{
    y_ += 4;
    if (painter_) {
        painter_->save();
        // Saved and restored so that the thin pen does not reach later blocks.
        painter_->setPen(QPen(Qt::black, 0.5));
        painter_->drawLine(QPointF(0, y_), QPointF(width_, y_));
        painter_->restore();
    }
    y_ += 4;
}

void PrintCanvas::qrCode(const QString& text, double side)
{
    if (painter_) {
        paintQrCode(*painter_, text, QRectF((width_ - side) / 2, y_, side, side));
    }
    // Advances even without a painter, to keep measured and printed heights equal.
    y_ += side;
}

void PrintCanvas::cells(const QList<Cell>& cells, Style style, double padding)
{
    const QFont cellFont = font(style);
    double x = 0;
    double height = 0;
    for (const Cell& cell : cells) {
        const QRectF box(x, y_ + padding, cell.width, 1e6);
        height = std::max(height, paintText(cell.text, cellFont, box, cell.alignment));
        x += cell.width;
    }
    // Cells share one top edge and the tallest sets the height: cells of 12 and 24 with padding 3
    // advance y_ by 30. An empty list still takes the padding.
    y_ += height + 2 * padding;
}

} // namespace dovrenta
