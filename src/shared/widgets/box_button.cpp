/*
 * A button that holds other widgets in a row and paints its own rounded box behind them. Added
 * widgets let the mouse through, so a press on them reaches the button, and the row's layout
 * decides the button's size.
 */
#include "shared/widgets/box_button.h"

#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"

#include <QHBoxLayout>
#include <QPainter>

namespace dovrenta {

BoxButton::BoxButton(QWidget* parent)
    : TileButton(parent)
    , row_(new QHBoxLayout(this))
{
    row_->setContentsMargins(14, 10, 14, 10);
    row_->setSpacing(12);
    setCheckable(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void BoxButton::addWidget(QWidget* widget, int stretch)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    row_->addWidget(widget, stretch);
}

void BoxButton::addLayout(QLayout* layout, int stretch)
{
    row_->addLayout(layout, stretch);
    // Only widgets already placed directly in the layout are reached: a nested layout's item has
    // no widget, so fill the layout first and keep it flat.
    for (int i = 0; i < layout->count(); ++i) {
        if (QWidget* widget = layout->itemAt(i)->widget()) {
            widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
}

QSize BoxButton::sizeHint() const
{
    return row_->sizeHint();
}

QSize BoxButton::minimumSizeHint() const
{
    return row_->minimumSize();
}

void BoxButton::paintEvent(QPaintEvent*)
{
    const ThemeColors& colors = ThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the 2 px focus border, which is drawn centred on the edge: at 100
    // px wide the box runs from 1 to 99 and the border from 0 to 100.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = ThemeMetrics::fieldRadius;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? colors.field : colors.surfaceContainerLow);
    painter.drawRoundedRect(box, radius, radius);
    if (isEnabled() && (isDown() || underMouse())) {
        QColor overlay = colors.primary;
        overlay.setAlphaF(isDown() ? 0.12 : 0.06);
        painter.setBrush(overlay);
        painter.drawRoundedRect(box, radius, radius);
    }
    QColor border = hasFocus() ? colors.primary : colors.outlineVariant;
    if (!isEnabled()) {
        border.setAlphaF(0.5);
    }
    // The brush still holds the fill or overlay colour, which would otherwise be painted over the
    // box again with the border.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(border, hasFocus() ? 2 : 1));
    painter.drawRoundedRect(box, radius, radius);
}

} // namespace dovrenta

#include "moc_box_button.cpp"
