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
    AppTheme(brightness, languageCode_).apply(application_);
    applied_ = brightness;
}

void AppThemeSwitcher::setLanguage(const QString& languageCode)
{
    if (languageCode == languageCode_) {
        return;
    }
    languageCode_ = languageCode;
    QApplication::setFont(themeFont(languageCode_));
}

} // namespace dovrenta
