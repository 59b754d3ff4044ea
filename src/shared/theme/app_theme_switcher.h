#pragma once

#include "shared/theme/theme_mode.h"

#include <QString>

#include <optional>

class QApplication;

namespace dovrenta {

// Keeps the application in the theme that the theme mode asks for, with the
// font of the interface language. Create it
// before any theme is applied: it reads the desktop's light or dark preference
// from the platform's palette then, which the system mode follows. (Qt 6.4 has
// no public colour-scheme query, and once the application palette is the
// theme's the platform's can no longer be read.)
class AppThemeSwitcher {
public:
    explicit AppThemeSwitcher(QApplication& application);

    ThemeBrightness desktopBrightness() const { return desktop_; }
    // The brightness applied last, none before the first setMode.
    std::optional<ThemeBrightness> appliedBrightness() const { return applied_; }

    // Applies the light or dark theme that `mode` resolves to; nothing when it
    // is the one applied already.
    void setMode(ThemeMode mode);
    // Gives the application and every widget the font of the language (its
    // language part: "hi", "ta"); nothing when it has it already.
    void setLanguage(const QString& languageCode);

private:
    QApplication& application_;
    ThemeBrightness desktop_;
    std::optional<ThemeBrightness> applied_;
    QString languageCode_ = QStringLiteral("en");
};

} // namespace dovrenta
