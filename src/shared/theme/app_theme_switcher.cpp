#include "shared/theme/app_theme_switcher.h"

#include "shared/theme/app_theme.h"

#include <QApplication>

namespace dovrenta {

AppThemeSwitcher::AppThemeSwitcher(QApplication& application)
    : application_(application)
    , desktop_(ThemeColors::forPalette(QApplication::palette()).brightness)
{ }

void AppThemeSwitcher::setMode(ThemeMode mode)
{
    const ThemeBrightness brightness = themeBrightnessFor(mode, desktop_);
    if (applied_ == brightness) {
        return;
    }
    AppTheme(brightness).apply(application_);
    applied_ = brightness;
}

} // namespace dovrenta
