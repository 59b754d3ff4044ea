#pragma once

#include <QColor>

class QPalette;
class QWidget;

namespace dovrenta {

enum class ThemeBrightness { light, dark };

// The colour roles of one theme: the scheme's roles plus the surfaces that the
// components use (page, card, sheet, field). Widgets that paint themselves ask
// ThemeColors::of(this) so they follow the light or dark theme in force.
struct ThemeColors {
    ThemeBrightness brightness = ThemeBrightness::light;

    QColor seed;
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    QColor surface;
    QColor surfaceDim;
    QColor surfaceBright;
    QColor surfaceContainerLowest;
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor surfaceContainerHighest;
    QColor onSurface;
    QColor onSurfaceVariant;
    QColor outline;
    QColor outlineVariant;
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor inversePrimary;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor shadow;
    QColor scrim;

    // The page background, the card, the dialog / sheet / menu and the text field fill.
    QColor page;
    QColor card;
    QColor sheet;
    QColor field;

    bool isDark() const { return brightness == ThemeBrightness::dark; }

    static const ThemeColors& light();
    static const ThemeColors& dark();
    static const ThemeColors& forBrightness(ThemeBrightness brightness);

    // The theme whose page colour the palette's window colour resembles: dark
    // for a dark window, else light.
    static const ThemeColors& forPalette(const QPalette& palette);
    // The colours of the theme that `widget` is shown in (the application's when null).
    static const ThemeColors& of(const QWidget* widget);
};

} // namespace dovrenta
