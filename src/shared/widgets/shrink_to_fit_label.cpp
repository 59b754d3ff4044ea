/*
 * Scales one line of text down to the label's width and elides what still does not fit.
 * paintEvent() asks fittedFont() again each time, so a new width or text leaves no stored size to
 * update.
 */
#include "shared/widgets/shrink_to_fit_label.h"

#include <QPainter>

namespace dovrenta {

namespace {
constexpr int smallestPixelSize = 10;
}

ShrinkToFitLabel::ShrinkToFitLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    // The width hint is ignored, so a long text cannot push its layout wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ShrinkToFitLabel::minimumSizeHint() const
{
    return { 0, sizeHint().height() };
}

QFont ShrinkToFitLabel::fittedFont() const
{
    QFont font = this->font();
    const int available = contentsRect().width();
    const int needed = QFontMetrics(font).horizontalAdvance(text());
    if (needed <= available || needed == 0) {
        return font;
    }
    const qreal size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * logicalDpiY() / 72.0;
    // At 24 px, a text that needs 150 px but has 100 px is drawn at 24 * 100 / 150 = 16 px. A
    // result under 10 is raised to 10, and paintEvent() elides the rest.
    font.setPixelSize(qMax(smallestPixelSize, static_cast<int>(size * available / needed)));
    return font;
}

void ShrinkToFitLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFont font = fittedFont();
    painter.setFont(font);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QString shown = QFontMetrics(font).elidedText(text(), Qt::ElideRight, contentsRect().width());
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace dovrenta

#include "moc_shrink_to_fit_label.cpp"
