#include "shared/widgets/icon_box.h"

#include "shared/theme/theme_style.h"

#include <QPainter>

namespace dovrenta {

namespace {
constexpr int iconBoxIconSize = 22;
}

IconBox::IconBox(AppIcon icon, QWidget* parent)
    : QWidget(parent)
    , icon_(icon)
{
    setFixedSize(ThemeMetrics::iconBoxSize, ThemeMetrics::iconBoxSize);
}

QSize IconBox::sizeHint() const
{
    return { ThemeMetrics::iconBoxSize, ThemeMetrics::iconBoxSize };
}

void IconBox::paintEvent(QPaintEvent*)
{
    const ThemeColors& colors = ThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.primaryContainer);
    painter.drawRoundedRect(rect(), ThemeMetrics::iconBoxRadius, ThemeMetrics::iconBoxRadius);

    const QRect iconRect(QPoint(0, 0), QSize(iconBoxIconSize, iconBoxIconSize));
    painter.drawPixmap(iconRect.translated(rect().center() - iconRect.center()),
        AppIcons::pixmap(icon_, colors.onPrimaryContainer, iconBoxIconSize, devicePixelRatioF()));
}

} // namespace dovrenta

#include "moc_icon_box.cpp"
