#include "shared/widgets/card_button.h"

#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace dovrenta {

CardButton::CardButton(QWidget* parent)
    : QAbstractButton(parent)
    , content_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("cardButton"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    const int padding = ThemeMetrics::cardPadding;
    content_->setContentsMargins(padding, padding, padding, padding);
    content_->setSpacing(ThemeMetrics::spacing);
}

QSize CardButton::sizeHint() const
{
    return content_->sizeHint();
}

QSize CardButton::minimumSizeHint() const
{
    return content_->minimumSize();
}

void CardButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void CardButton::enterEvent(QEnterEvent* event)
{
    update();
    QAbstractButton::enterEvent(event);
}

void CardButton::leaveEvent(QEvent* event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

void CardButton::paintEvent(QPaintEvent*)
{
    const ThemeColors& colors = ThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = ThemeMetrics::cardRadius;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.card);
    painter.drawRoundedRect(card, radius, radius);
    if (isDown() || underMouse()) {
        QColor overlay = colors.onSurface;
        overlay.setAlphaF(isDown() ? 0.10f : 0.05f);
        painter.setBrush(overlay);
        painter.drawRoundedRect(card, radius, radius);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(hasFocus() ? colors.primary : colors.outlineVariant, hasFocus() ? 2 : 1));
    painter.drawRoundedRect(card, radius, radius);
}

} // namespace dovrenta

#include "moc_card_button.cpp"
