/*
 * Draws one icon as a pixmap in a theme colour. The role is kept as a member pointer and resolved
 * at each paint, at the screen's pixel ratio.
 */
#include "shared/widgets/themed_icon.h"

#include <QPainter>

namespace dovrenta {

ThemedIcon::ThemedIcon(AppIcon icon, int size, QColor ThemeColors::*role, QWidget* parent)
    : QWidget(parent)
    , icon_(icon)
    , size_(size)
    , role_(role)
{
    setFixedSize(size, size);
}

void ThemedIcon::setIcon(AppIcon icon)
{
    icon_ = icon;
    update();
}

void ThemedIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(
        0, 0, AppIcons::pixmap(icon_, ThemeColors::of(this).*role_, size_, devicePixelRatioF()));
}

} // namespace dovrenta

#include "moc_themed_icon.cpp"
