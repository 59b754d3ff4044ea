#pragma once

#include <QString>

namespace dovrenta {

struct ThemeColors;

// The application stylesheet of a theme: the component looks (buttons, fields,
// cards, chips, dialogs, menus, lists, tabs, scroll bars, tooltips) and the
// text styles, all in the theme's colour roles.
QString themeStyleSheet(const ThemeColors& colors);

} // namespace dovrenta
