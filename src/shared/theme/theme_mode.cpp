#include "shared/theme/theme_mode.h"

namespace dovrenta {

QString themeModeStoredText(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}

ThemeMode themeModeFromStoredText(const QString& text)
{
    if (text == QLatin1String("light")) {
        return ThemeMode::light;
    }
    if (text == QLatin1String("dark")) {
        return ThemeMode::dark;
    }
    return ThemeMode::system;
}

ThemeBrightness themeBrightnessFor(ThemeMode mode, ThemeBrightness desktop)
{
    switch (mode) {
    case ThemeMode::light:
        return ThemeBrightness::light;
    case ThemeMode::dark:
        return ThemeBrightness::dark;
    case ThemeMode::system:
        break;
    }
    return desktop;
}

} // namespace dovrenta
