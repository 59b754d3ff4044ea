/*
 * Builds small widgets without a parent, which the caller has to place or own, and retires widgets
 * that are being replaced.
 */
#include "shared/widgets/widget_parts.h"

#include "shared/theme/theme_colors.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace dovrenta {

QFrame* horizontalDivider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

QPushButton* styledButton(const QString& label, AppIcon icon, ButtonStyle style, const char* objectName,
    const std::function<void()>& onClick)
{
    auto* button = new QPushButton(label);
    button->setObjectName(QString::fromLatin1(objectName));
    setButtonStyle(button, style);
    button->setIcon(
        AppIcons::icon(icon, style == ButtonStyle::filled ? &ThemeColors::onPrimary : &ThemeColors::primary));
    // An empty function is not connected, since calling it would throw std::bad_function_call.
    if (onClick) {
        QObject::connect(button, &QPushButton::clicked, button, onClick);
    }
    return button;
}

void retireLater(QWidget*& widget)
{
    if (widget == nullptr) {
        return;
    }
    widget->hide();
    // Leaving the parent takes the widget out of its layout at once, while the deletion waits for
    // the event loop.
    widget->setParent(nullptr);
    widget->deleteLater();
    widget = nullptr;
}

} // namespace dovrenta
