#include "shared/theme/app_theme_switcher.h"

#include "shared/theme/app_theme.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace dovrenta {

namespace {

// Gives `widget` and every widget inside it, each before those inside it, the
// application's font anew. Qt passes a new application font on only to the
// widgets that no style sheet styles, which under the theme's style sheet is
// none of them.
void followApplicationFont(QWidget* widget)
{
    QEvent change(QEvent::ApplicationFontChange);
    QCoreApplication::sendEvent(widget, &change);
    const QObjectList children = widget->children();
    for (QObject* child : children) {
        if (auto* inner = qobject_cast<QWidget*>(child)) {
            followApplicationFont(inner);
        }
    }
}

} // namespace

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
    // At once: a text of the language measured with the families of the
    // font before would have its script shaped by the families ahead of its own.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        followApplicationFont(window);
    }
}

} // namespace dovrenta
