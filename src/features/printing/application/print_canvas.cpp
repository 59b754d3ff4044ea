#include "features/printing/application/print_canvas.h"

#include "core/utils/script_families.h"
#include "features/printing/application/qr_code.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>

namespace dovrenta {

QStringList printFontFamilies()
{
    return { QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Malayalam"),
        QStringLiteral("Noto Sans Devanagari"), QStringLiteral("Noto Sans Tamil"),
        QStringLiteral("Noto Sans Bengali"), QStringLiteral("Noto Sans Telugu"),
        QStringLiteral("Noto Sans Kannada") };
}

namespace {

// Measuring needs a device of the printing resolution.
QPaintDevice& measuringDevice()
{
    static QImage image = [] {
        QImage made(1, 1, QImage::Format_ARGB32);
        made.setDotsPerMeterX(qRound(72 / 0.0254));
        made.setDotsPerMeterY(qRound(72 / 0.0254));
        return made;
    }();
    return image;
}

} // namespace

namespace {

constexpr double cellGap = 4;
constexpr int wrapping = Qt::AlignTop | Qt::TextWordWrap;

} // namespace

PrintCanvas::PrintCanvas(QPagedPaintDevice& device, double baseSize)
    : paged_(&device)
    , device_(&device)
    , width_(device.pageLayout().paintRect(QPageLayout::Point).width())
    , pageHeight_(device.pageLayout().paintRect(QPageLayout::Point).height())
    , baseSize_(baseSize)
{
    painter_.emplace(&device);
    painter_->setPen(Qt::black);
}

PrintCanvas::PrintCanvas(double width, double baseSize)
    : device_(&measuringDevice())
    , width_(width)
    , baseSize_(baseSize)
{ }

QFont PrintCanvas::font(Style style, const QString& text) const
{
    QFont font;
    font.setFamilies(textFontFamilies(text, printFontFamilies()));
    font.setPointSizeF(style.size > 0 ? style.size : baseSize_);
    font.setBold(style.bold);
    return font;
}

QFontMetricsF PrintCanvas::metrics(const QString& text, Style style) const
{
    return QFontMetricsF(font(style, text), device_);
}

double PrintCanvas::textWidth(const QString& text, Style style) const
{
    return metrics(text, style).horizontalAdvance(text);
}

double PrintCanvas::measure(const QString& text, Style style, double width, Qt::Alignment alignment) const
{
    return metrics(text, style)
        .boundingRect(QRectF(0, 0, width, 1e6), int(alignment) | wrapping, text)
        .height();
}

void PrintCanvas::paintText(const QString& text, Style style, const QRectF& box, Qt::Alignment alignment)
{
    if (painter_) {
        painter_->setFont(font(style, text));
        painter_->drawText(box, int(alignment) | wrapping, text);
    }
}

void PrintCanvas::makeRoom(double height)
{
    if (!paged_ || pageHeight_ <= 0 || y_ + height <= pageHeight_ || y_ <= 0) {
        return;
    }
    paged_->newPage();
    ++pages_;
    y_ = 0;
}

void PrintCanvas::text(const QString& text, Style style, Qt::Alignment alignment, double indent)
{
    const double height = measure(text, style, width_ - indent, alignment);
    makeRoom(height);
    paintText(text, style, QRectF(indent, y_, width_ - indent, height + 1), alignment);
    y_ += height;
}

void PrintCanvas::row(const QString& label, const QString& value, bool bold)
{
    const Style style { .bold = bold };
    const QFontMetricsF labelMetrics = metrics(label, style);
    const QFontMetricsF valueMetrics = metrics(value, style);
    const double valueWidth = valueMetrics.horizontalAdvance(value);
    if (labelMetrics.horizontalAdvance(label) + cellGap + valueWidth <= width_) {
        // Label and value, each in its script's font, stand on one baseline.
        const double ascent = std::max(labelMetrics.ascent(), valueMetrics.ascent());
        const double height = ascent + std::max(labelMetrics.descent(), valueMetrics.descent());
        makeRoom(height);
        paintText(label, style,
            QRectF(0, y_ + ascent - labelMetrics.ascent(), width_ - valueWidth - cellGap, height + 1),
            Qt::AlignLeft);
        paintText(
            value, style, QRectF(0, y_ + ascent - valueMetrics.ascent(), width_, height + 1), Qt::AlignRight);
        y_ += height;
        return;
    }
    // The label keeps its place; the value follows under it.
    const double labelHeight = measure(label, style, width_, Qt::AlignLeft);
    const double valueHeight = measure(value, style, width_, Qt::AlignRight);
    makeRoom(labelHeight + valueHeight);
    paintText(label, style, QRectF(0, y_, width_, labelHeight + 1), Qt::AlignLeft);
    y_ += labelHeight;
    paintText(value, style, QRectF(0, y_, width_, valueHeight + 1), Qt::AlignRight);
    y_ += valueHeight;
}

void PrintCanvas::divider()
{
    makeRoom(8);
    y_ += 4;
    if (painter_) {
        painter_->save();
        painter_->setPen(QPen(Qt::black, 0.5));
        painter_->drawLine(QPointF(0, y_), QPointF(width_, y_));
        painter_->restore();
    }
    y_ += 4;
}

void PrintCanvas::qrCode(const QString& text, double side)
{
    makeRoom(side);
    if (painter_) {
        paintQrCode(*painter_, text, QRectF((width_ - side) / 2, y_, side, side));
    }
    y_ += side;
}

void PrintCanvas::cells(const QList<Cell>& cells, Style style, double padding)
{
    // Each cell but the last keeps a gap before the next one.
    const auto textWidthOf
        = [&](qsizetype index) { return cells[index].width - (index + 1 < cells.size() ? cellGap : 0); };
    double height = 0;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        height = std::max(height, measure(cells[i].text, style, textWidthOf(i), cells[i].alignment));
    }
    makeRoom(height + 2 * padding);
    double x = 0;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        paintText(
            cells[i].text, style, QRectF(x, y_ + padding, textWidthOf(i), height + 1), cells[i].alignment);
        x += cells[i].width;
    }
    y_ += height + 2 * padding;
}

} // namespace dovrenta
