/*
 * Turns a set of theme colours and a language into what Qt consumes, a palette, a stylesheet and a
 * font, and installs them on the application. The AppTheme constructor builds all of it up front,
 * and apply() only hands it over, together with the style and two event filters. The font
 * functions work on their own as well: they put the font families in the order that a language or
 * a single text needs.
 */
#include "shared/theme/app_theme.h"

#include "shared/theme/app_style.h"
#include "shared/theme/enter_presses_button.h"
#include "shared/theme/theme_style_sheet.h"
#include "shared/theme/wheel_needs_focus.h"

#include <QApplication>
#include <QHash>
#include <QWidget>

namespace dovrenta {

namespace {

// `percent` runs from 0 to 100; 38 gives an alpha of 0.38.
QColor withAlpha(QColor color, int percent)
{
    color.setAlphaF(percent / 100.0);
    return color;
}

QPalette buildPalette(const ThemeColors& c)
{
    // setColor without a group sets the role for all groups, so the disabled colours have to come
    // after these lines or they would be overwritten.
    QPalette p;
    p.setColor(QPalette::Window, c.page);
    p.setColor(QPalette::WindowText, c.onSurface);
    p.setColor(QPalette::Base, c.card);
    p.setColor(QPalette::AlternateBase, c.surfaceContainerLowest);
    p.setColor(QPalette::ToolTipBase, c.inverseSurface);
    p.setColor(QPalette::ToolTipText, c.onInverseSurface);
    p.setColor(QPalette::PlaceholderText, c.onSurfaceVariant);
    p.setColor(QPalette::Text, c.onSurface);
    p.setColor(QPalette::Button, c.surfaceContainer);
    p.setColor(QPalette::ButtonText, c.onSurface);
    p.setColor(QPalette::BrightText, c.error);
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, c.onPrimary);
    p.setColor(QPalette::Link, c.primary);
    p.setColor(QPalette::LinkVisited, c.tertiary);
    p.setColor(QPalette::Light, c.surfaceBright);
    p.setColor(QPalette::Midlight, c.outlineVariant);
    p.setColor(QPalette::Mid, c.outline);
    p.setColor(QPalette::Dark, c.outline);
    p.setColor(QPalette::Shadow, c.shadow);

    const QColor disabledText = withAlpha(c.onSurface, 38);
    for (const auto role :
        { QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText }) {
        p.setColor(QPalette::Disabled, role, disabledText);
    }
    p.setColor(QPalette::Disabled, QPalette::Button, withAlpha(c.onSurface, 12));
    p.setColor(QPalette::Disabled, QPalette::Highlight, withAlpha(c.onSurface, 12));
    return p;
}

} // namespace

QStringList themeFontFamilies(const QString& languageCode)
{
    const QStringList families {
        QStringLiteral("Roboto"),
        QStringLiteral("Noto Sans"),
        QStringLiteral("Noto Sans Malayalam"),
        QStringLiteral("Noto Sans Devanagari"),
        QStringLiteral("Noto Sans Tamil"),
        QStringLiteral("Noto Sans Bengali"),
        QStringLiteral("DejaVu Sans"),
    };
    return languageFontFamilies(languageCode, families);
}

QFont fontForText(QFont font, const QString& text)
{
    const QStringList families = textFontFamilies(text, font.families());
    // Setting families marks them as chosen explicitly on the font, so a font that already has the
    // right order is returned untouched.
    if (families != font.families()) {
        font.setFamilies(families);
    }
    return font;
}

// Compares with the application's font for this kind of widget, not with the widget's current one,
// so the order left by an earlier text has no influence. Three outcomes: another order is set, an
// earlier one is cleared, or nothing happens.
void setFontForText(QWidget* widget, const QString& text)
{
    const QStringList own = QApplication::font(widget).families();
    const QStringList families = textFontFamilies(text, own);
    QFont font = widget->font();
    // Either bit marks the family as the widget's own, so both must go before it inherits again.
    // Size, weight and other attributes set on the widget keep theirs.
    constexpr uint familyBits = QFont::FamilyResolved | QFont::FamiliesResolved;
    if (families != own) {
        font.setFamilies(families);
    } else if ((font.resolveMask() & familyBits) != 0) {
        // Unset: the widget takes the application's families, now and when they change.
        font.setResolveMask(font.resolveMask() & ~familyBits);
    } else {
        // Nothing was set and nothing is needed; returning spares the widget a font change.
        return;
    }
    widget->setFont(font);
}

QFont themeFont(const QString& languageCode)
{
    QFont font;
    font.setFamilies(themeFontFamilies(languageCode));
    // In pixels, so the size does not depend on the screen's dots per inch as a point size would.
    font.setPixelSize(14);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The palette and stylesheet are built from *colors_, which works because colors_ is declared
// first in the class and so initialised first. The theme does not own the colours it points to.
AppTheme::AppTheme(ThemeBrightness brightness, const QString& languageCode)
    : colors_(&ThemeColors::forBrightness(brightness))
    , palette_(buildPalette(*colors_))
    , styleSheet_(themeStyleSheet(*colors_))
    , font_(themeFont(languageCode))
{ }

void AppTheme::apply(QApplication& application) const
{
    // The same style on every platform; the application owns it once set.
    if (!application.findChild<AppStyle*>(QString(), Qt::FindDirectChildrenOnly)) {
        application.setStyle(new AppStyle);
    }
    // The filter is a direct child of the application, which is how a later call finds it. Without
    // this check each theme switch would add another filter handling the same events.
    if (!application.findChild<EnterPressesButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        application.installEventFilter(new EnterPressesButton(&application));
    }
    if (!application.findChild<WheelNeedsFocus*>(QString(), Qt::FindDirectChildrenOnly)) {
        application.installEventFilter(new WheelNeedsFocus(&application));
    }
    application.setFont(font_);
    application.setPalette(palette_);
    // Qt passes the new palette on through the native windows; top-level
    // widgets that have not been shown yet have none and would keep the old
    // theme, so they are told directly.
    QEvent paletteChange(QEvent::ApplicationPaletteChange);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->windowHandle()) {
            QCoreApplication::sendEvent(window, &paletteChange);
        }
    }
    // Set last, so that widgets are restyled with the new font and palette already in place.
    application.setStyleSheet(styleSheet_);
}

} // namespace dovrenta
