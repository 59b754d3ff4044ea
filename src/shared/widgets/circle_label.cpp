#include "shared/widgets/circle_label.h"

#include "shared/theme/theme_colors.h"
#include "shared/widgets/painted_font.h"

#include <QPainter>

namespace dovrenta {

CircleLabel::CircleLabel(QString text, int diameter, int pixelSize, QFont::Weight weight, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , pixelSize_(pixelSize)
    , weight_(weight)
{
    setFixedSize(diameter, diameter);
}

void CircleLabel::paintEvent(QPaintEvent*)
{
    const ThemeColors& colors = ThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.primaryContainer);
    painter.drawEllipse(rect());
    painter.setPen(colors.onPrimaryContainer);
    painter.setFont(paintedFont(this, pixelSize_, weight_));
    painter.drawText(rect(), Qt::AlignCenter, text_);
}

} // namespace dovrenta

#include "moc_circle_label.cpp"
