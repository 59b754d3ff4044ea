/*
 * Sizes a fixed chip to its text and paints it as a pill, with fill, border and text all derived
 * from one colour. sizeHint and paintEvent both take their font from labelFont, so the measured
 * width is that of the drawn text.
 */
#include "shared/widgets/tinted_chip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace dovrenta {

namespace {

constexpr int horizontalPadding = 10;

} // namespace

TintedChip::TintedChip(QString text, QColor color, Look look, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , color_(color)
    , look_(look)
{
    setObjectName(QStringLiteral("tintedChip"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text_);
}

QFont TintedChip::labelFont() const
{
    QFont font = this->font();
    font.setPixelSize(look_.pixelSize);
    font.setWeight(QFont::ExtraBold);
    return font;
}

QSize TintedChip::sizeHint() const
{
    // Rounded up so that a fraction of a pixel is not cut off: a text 41.2 px wide gives 42, and
    // the chip is 62 wide with its padding.
    const int textWidth = qCeil(QFontMetricsF(labelFont()).horizontalAdvance(text_));
    return { textWidth + 2 * horizontalPadding, look_.height };
}

void TintedChip::paintEvent(QPaintEvent*)
{
    QColor fill = color_;
    fill.setAlphaF(float(look_.fillAlpha));
    QColor border = color_;
    border.setAlphaF(float(look_.borderAlpha));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    // Moved in by half a pen width so the 1 px border lies wholly inside the widget: a height of
    // 26 leaves a box of 25 and a radius of 12.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2.0;
    painter.drawRoundedRect(box, radius, radius);
    painter.setFont(labelFont());
    painter.setPen(color_);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text_);
}

} // namespace dovrenta

#include "moc_tinted_chip.cpp"
