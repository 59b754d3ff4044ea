#pragma once

#include "shared/theme/theme_colors.h"

#include <QString>

namespace dovrenta {

// The user's choice of theme: follow the desktop, or always light or dark.
enum class ThemeMode { system, light, dark };

// The text a mode is stored under ("system", "light", "dark").
QString themeModeStoredText(ThemeMode mode);

// Reads a stored text: "light" and "dark" give their modes; any other text
// (letter case counts) and no text at all give system.
ThemeMode themeModeFromStoredText(const QString& text);

// The brightness a mode shows, given the desktop's own.
ThemeBrightness themeBrightnessFor(ThemeMode mode, ThemeBrightness desktop);

} // namespace dovrenta
