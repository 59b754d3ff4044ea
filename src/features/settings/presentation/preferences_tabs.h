#pragma once

#include "features/printing/data/print_preferences.h"
#include "shared/widgets/app_screen.h"

#include <array>

class QLabel;
class QPushButton;

namespace dovrenta {

class AppLanguageSelector;
class SwitchListTile;

// Dark mode, stored at once and followed by the whole application, and the
// language of the texts.
class PreferencesTab : public AppScreen {
    Q_OBJECT

public:
    explicit PreferencesTab(ShellServices& shell, QWidget* parent = nullptr);

    SwitchListTile* darkMode() const { return darkMode_; }

protected:
    void retranslate() override;

private:
    SwitchListTile* darkMode_;
    AppLanguageSelector* language_;
};

// This device's default print setup of each print area: what it prints
// with, and Configure and Clear.
class PrintingSettingsTab : public AppScreen {
    Q_OBJECT

public:
    explicit PrintingSettingsTab(ShellServices& shell, QWidget* parent = nullptr);

    struct AreaTile {
        PrintArea area;
        QLabel* title;
        QLabel* printer; // the printer and the paper size
        QLabel* states; // preview and fallback
        QPushButton* configure;
        QPushButton* clear;
    };
    const std::array<AreaTile, 3>& tiles() const { return tiles_; }

protected:
    void retranslate() override;

private:
    QWidget* buildTile(AreaTile& tile);
    void show(AreaTile& tile);
    void configure(PrintArea area);
    void clear(PrintArea area);
    std::optional<PrintPreference> preferenceOf(PrintArea area) const;
    QString areaLabel(PrintArea area) const;

    QLabel* note_;
    std::array<AreaTile, 3> tiles_;
};

} // namespace dovrenta
