#include "features/settings/presentation/settings_tabs.h"

#include "core/localization/app_translations.h"
#include "core/localization/translation_key.h"
#include "features/catalogue/presentation/catalogue_settings_tab.h"
#include "features/catalogue/presentation/kitchen_settings_tab.h"
#include "features/settings/presentation/layouts_tab.h"
#include "features/settings/presentation/preferences_tabs.h"
#include "features/settings/presentation/roles_tab.h"
#include "features/settings/presentation/store_config_tabs.h"
#include "shared/router/route_names.h"

namespace dovrenta {

namespace {

template <typename Tab> std::function<QWidget*(ShellServices&)> view()
{
    return [](ShellServices& shell) { return new Tab(shell); };
}

} // namespace

QString SettingsTabRow::labelKey() const
{
    return translationKeyFromLabel(QStringLiteral("settings.tab"), QString::fromLatin1(label));
}

QString SettingsTabRow::subtitleKey() const
{
    return labelKey() + QStringLiteral(".subtitle");
}

QString SettingsTabRow::shownLabel(const AppTranslations& texts) const
{
    return texts.t(labelKey(), QString::fromLatin1(label));
}

QString SettingsTabRow::shownSubtitle(const AppTranslations& texts) const
{
    return texts.t(subtitleKey(), QString::fromLatin1(subtitle));
}

const std::vector<SettingsTabRow>& settingsTabRows()
{
    static const std::vector<SettingsTabRow> rows {
        { SettingsTab::preferences, RouteNames::settingsPreferences, "Preferences",
            "Device and workspace preferences", AppIcon::settings, false, view<PreferencesTab>() },
        { SettingsTab::store, RouteNames::settingsStore, "Store Configs", "Hotel identity and defaults",
            AppIcon::restaurantMenu, false, view<StoreConfigTab>() },
        { SettingsTab::invoices, RouteNames::settingsInvoices, "Invoices",
            "Receipt branding and public invoice text", AppIcon::receiptLong, false,
            view<InvoiceConfigTab>() },
        { SettingsTab::upi, RouteNames::settingsUpi, "UPI Settings", "Payment QR configuration",
            AppIcon::wallet, false, view<UpiSettingsTab>() },
        { SettingsTab::printing, RouteNames::settingsPrinting, "Printing", "Device printers and paper sizes",
            AppIcon::print, false, view<PrintingSettingsTab>() },
        { SettingsTab::layouts, RouteNames::settingsLayouts, "Layouts", "Dining areas and tables",
            AppIcon::tableRestaurant, false, view<LayoutsTab>() },
        { SettingsTab::categories, RouteNames::settingsCategories, "Categories",
            "Categories, subcategories and preparation routing", AppIcon::menuBook, true,
            view<CatalogueSettingsTab>() },
        { SettingsTab::kitchens, RouteNames::settingsKitchens, "Kitchens",
            "Kitchen availability and printer policy", AppIcon::kitchen, true, view<KitchenSettingsTab>() },
        { SettingsTab::roles, RouteNames::settingsRoles, "Roles",
            "Default permissions and hotel custom roles", AppIcon::verifiedUser, true,
            view<RolesPermissionsTab>() },
    };
    return rows;
}

const SettingsTabRow* settingsTabForRoute(const QString& routeName)
{
    for (const SettingsTabRow& row : settingsTabRows()) {
        if (row.routeName == routeName) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace dovrenta
