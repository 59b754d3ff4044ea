#include "shared/theme/theme_colors.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace dovrenta {

namespace {

QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

constexpr QRgb seedGreen = 0xFF153D30;

ThemeColors makeLight()
{
    ThemeColors c;
    c.brightness = ThemeBrightness::light;
    c.seed = argb(seedGreen);
    c.primary = argb(0xFF153D30);
    c.onPrimary = argb(0xFFFFFFFF);
    c.primaryContainer = argb(0xFFEAF0E5);
    c.onPrimaryContainer = argb(0xFF153D30);
    c.secondary = argb(0xFF9A621B);
    c.onSecondary = argb(0xFFFFFFFF);
    c.secondaryContainer = argb(0xFFEAF0E5);
    c.onSecondaryContainer = argb(0xFF714611);
    c.tertiary = argb(0xFF355F48);
    c.onTertiary = argb(0xFFFFFFFF);
    c.tertiaryContainer = argb(0xFFEAF0E5);
    c.onTertiaryContainer = argb(0xFF153D30);
    c.surface = argb(0xFFFFFDF7);
    c.surfaceDim = argb(0xFFEAF0E5);
    c.surfaceBright = argb(0xFFFFFEFA);
    c.surfaceContainerLowest = argb(0xFFF7F6F0);
    c.surfaceContainerLow = argb(0xFFFFFDF7);
    c.surfaceContainer = argb(0xFFEAF0E5);
    c.surfaceContainerHigh = argb(0xFFFFFEFA);
    c.surfaceContainerHighest = argb(0xFFDDE5D8);
    c.onSurface = argb(0xFF183E31);
    c.onSurfaceVariant = argb(0xFF62695E);
    c.outline = argb(0xFF62695E);
    c.outlineVariant = argb(0xFFD8DDD0);
    c.inverseSurface = argb(0xFF243F33);
    c.onInverseSurface = argb(0xFFF1F1DF);
    c.inversePrimary = argb(0xFFA4CAB4);
    c.error = argb(0xFFB42318);
    c.onError = argb(0xFFFFFFFF);
    c.errorContainer = argb(0xFFFEE4E2);
    c.onErrorContainer = argb(0xFF7A271A);
    c.shadow = argb(0xFF000000);
    c.scrim = argb(0xFF000000);
    c.page = argb(0xFFF7F6F0);
    c.card = c.surface;
    c.sheet = argb(0xFFFFFEFA);
    c.field = argb(0xFFEAF0E5);
    return c;
}

ThemeColors makeDark()
{
    ThemeColors c;
    c.brightness = ThemeBrightness::dark;
    c.seed = argb(seedGreen);
    c.primary = argb(0xFFA4CAB4);
    c.onPrimary = argb(0xFF101D18);
    c.primaryContainer = argb(0xFF254837);
    c.onPrimaryContainer = argb(0xFFD8EBDC);
    c.secondary = argb(0xFFD2B67B);
    c.onSecondary = argb(0xFF101D18);
    c.secondaryContainer = argb(0xFF403720);
    c.onSecondaryContainer = argb(0xFFF3D8A7);
    c.tertiary = argb(0xFFA4CAB4);
    c.onTertiary = argb(0xFF101D18);
    c.tertiaryContainer = argb(0xFF254837);
    c.onTertiaryContainer = argb(0xFFD8EBDC);
    c.surface = argb(0xFF182A22);
    c.surfaceDim = argb(0xFF1E3529);
    c.surfaceBright = argb(0xFF243F33);
    c.surfaceContainerLowest = argb(0xFF101D18);
    c.surfaceContainerLow = argb(0xFF182A22);
    c.surfaceContainer = argb(0xFF1E3529);
    c.surfaceContainerHigh = argb(0xFF243F33);
    c.surfaceContainerHighest = argb(0xFF2C493B);
    c.onSurface = argb(0xFFF1F1DF);
    c.onSurfaceVariant = argb(0xFFB5C1B2);
    c.outline = argb(0xFF809885);
    c.outlineVariant = argb(0xFF344B3D);
    c.inverseSurface = argb(0xFFFFFEFA);
    c.onInverseSurface = argb(0xFF183E31);
    c.inversePrimary = argb(0xFF153D30);
    c.error = argb(0xFFFFB4AB);
    c.onError = argb(0xFF690005);
    c.errorContainer = argb(0xFF581D1D);
    c.onErrorContainer = argb(0xFFFECACA);
    c.shadow = argb(0xFF000000);
    c.scrim = argb(0xFF000000);
    c.page = argb(0xFF101D18);
    c.card = c.surface;
    c.sheet = argb(0xFF243F33);
    c.field = argb(0xFF1E3529);
    return c;
}

} // namespace

const ThemeColors& ThemeColors::light()
{
    static const ThemeColors colors = makeLight();
    return colors;
}

const ThemeColors& ThemeColors::dark()
{
    static const ThemeColors colors = makeDark();
    return colors;
}

const ThemeColors& ThemeColors::forBrightness(ThemeBrightness brightness)
{
    return brightness == ThemeBrightness::dark ? dark() : light();
}

const ThemeColors& ThemeColors::forPalette(const QPalette& palette)
{
    // A transparent background (a rounded dialog's, under its children too)
    // says nothing of the theme; its text colour does.
    const QColor window = palette.color(QPalette::Window);
    if (window.alpha() == 0) {
        return palette.color(QPalette::WindowText).lightness() < 128 ? light() : dark();
    }
    return window.lightness() < 128 ? dark() : light();
}

const ThemeColors& ThemeColors::of(const QWidget* widget)
{
    return forPalette(widget ? widget->palette() : QApplication::palette());
}

} // namespace dovrenta
