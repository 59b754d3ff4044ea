#pragma once

#include "shared/theme/app_icons.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace dovrenta {

class AppTranslations;
class ShellServices;

// The tabs of the settings screen, in the order of its navigation.
enum class SettingsTab { preferences, store, invoices, upi, printing, layouts, categories, kitchens, roles };

// One hosted tab: what the navigation shows of it, the route that shows it,
// how its view sits under the header and how the view is made.
struct SettingsTabRow {
    SettingsTab tab;
    QString routeName;
    const char* label; // English; translated under "settings.tab"
    const char* subtitle; // English; translated under the label's key + ".subtitle"
    AppIcon icon;
    // The header stays put and the view fills the rest and scrolls itself;
    // otherwise header and view scroll together.
    bool scrollsItself;
    std::function<QWidget*(ShellServices&)> create;

    QString labelKey() const;
    QString subtitleKey() const;
    QString shownLabel(const AppTranslations& texts) const;
    QString shownSubtitle(const AppTranslations& texts) const;
};

// The hosted tabs in navigation order. Hosting another tab is one more row.
const std::vector<SettingsTabRow>& settingsTabRows();
// The row shown by a route; nullptr for other routes.
const SettingsTabRow* settingsTabForRoute(const QString& routeName);

} // namespace dovrenta
