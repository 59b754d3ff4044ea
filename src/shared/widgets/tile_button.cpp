/*
 * Sets up focus, hover and key handling for a checkable button and leaves painting to a subclass,
 * as QAbstractButton::paintEvent is pure virtual. Both size hints take their height from
 * heightForWidth, which a subclass or an installed layout has to supply.
 */
#include "shared/widgets/tile_button.h"

#include <QKeyEvent>

namespace dovrenta {

TileButton::TileButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setAutoExclusive(false);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize TileButton::sizeHint() const
{
    return { 320, heightForWidth(320) };
}

QSize TileButton::minimumSizeHint() const
{
    return { 200, heightForWidth(200) };
}

void TileButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Returning here leaves the event accepted, so a dialog around the tile does not press its
        // default button too.
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void TileButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    update();
}

void TileButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

} // namespace dovrenta

#include "moc_tile_button.cpp"
