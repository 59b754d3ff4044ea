#pragma once

#include "shared/theme/app_icons.h"
#include "shared/theme/theme_style.h"

#include <QString>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace dovrenta {

// A thin horizontal line between rows.
QFrame* horizontalDivider();

// A button in a button style with an icon in the colour its label has,
// running `onClick` when pressed.
QPushButton* styledButton(const QString& label, AppIcon icon, ButtonStyle style, const char* objectName,
    const std::function<void()>& onClick = {});

// Takes a widget that a screen draws anew out of its layout and deletes it
// once the event that may be running in it has ended; `widget` becomes null.
void retireLater(QWidget*& widget);

} // namespace dovrenta
