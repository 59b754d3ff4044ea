#pragma once

#include "core/utils/script_families.h"
#include "shared/theme/theme_colors.h"

#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;
class QWidget;

namespace dovrenta {

// One of the application's two themes as Qt applies it: a palette, one
// application stylesheet generated from the colour roles, and the font of the
// interface language.
class AppTheme {
public:
    static AppTheme light() { return AppTheme(ThemeBrightness::light); }
    static AppTheme dark() { return AppTheme(ThemeBrightness::dark); }
    explicit AppTheme(ThemeBrightness brightness, const QString& languageCode = QStringLiteral("en"));

    const ThemeColors& colors() const { return *colors_; }
    ThemeBrightness brightness() const { return colors_->brightness; }
    const QPalette& palette() const { return palette_; }
    const QString& styleSheet() const { return styleSheet_; }
    const QFont& font() const { return font_; }

    // Makes this the application's theme: style, palette, font and stylesheet,
    // Enter pressing the focused button (EnterPressesButton), and the wheel
    // stepping only a focused drop-down or number field (WheelNeedsFocus).
    // Safe to call again at any time to switch between light and dark.
    void apply(QApplication& application) const;

private:
    const ThemeColors* colors_;
    QPalette palette_;
    QString styleSheet_;
    QFont font_;
};

// The font families of every text in the interface language `languageCode`
// (its language part: "hi", "ta"): the Noto family of the language's own script first, then the
// theme's family and the families that cover Latin and the other Indian
// scripts the application shows. Qt tries the families in this order for each
// run of text and warns about every one it finds without the shaping tables of
// that run's script, so the script of the language comes before all others.
QStringList themeFontFamilies(const QString& languageCode = QStringLiteral("en"));

// The font of every text in the interface language `languageCode`.
QFont themeFont(const QString& languageCode);

// `font` with its families ordered for showing `text` (textFontFamilies).
QFont fontForText(QFont font, const QString& text);

// Gives `widget`, which shows `text`, the application's families ordered for
// it (textFontFamilies); for a text that needs no other order it follows the
// application's font again. Called whenever the widget's text is set.
void setFontForText(QWidget* widget, const QString& text);

} // namespace dovrenta
