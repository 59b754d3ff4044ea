#include "features/profile/presentation/profile_shortcuts.h"

#include "shared/router/route_guard.h"
#include "shared/router/route_names.h"

namespace dovrenta {

namespace {

ProfileShortcut shortcut(const char* titleKey, const char* title, const char* subtitleKey,
    const char* subtitle, const QString& routeName, AppIcon icon)
{
    return { QString::fromLatin1(titleKey), QString::fromLatin1(title), QString::fromLatin1(subtitleKey),
        QString::fromLatin1(subtitle), routeName, icon };
}

ProfileShortcut catalogueView(const QString& routeName)
{
    return shortcut("nav.catalogue", "Catalogue", "profile.link.catalogue_view",
        "View hotel categories and menu items", routeName, AppIcon::restaurantMenu);
}

// The shortcuts of a role, before the user's permissions are looked at.
QList<ProfileShortcut> roleShortcuts(AppRole role)
{
    switch (role) {
    case AppRole::superAdmin:
    case AppRole::admin:
        return {
            shortcut("nav.catalogue", "Catalogue", "profile.link.catalogue_manage",
                "Manage hotel categories and menu items", RouteNames::catalogue, AppIcon::restaurantMenu),
            shortcut("nav.employees", "Employees", "profile.link.employees_manage",
                "Manage admins, agents, and hotel staff", RouteNames::employees, AppIcon::groups),
            shortcut("settings.roles.title", "Roles & Permissions", "profile.link.roles_manage",
                "Adjust role permissions and reset defaults", RouteNames::settingsRoles, AppIcon::shield),
        };
    case AppRole::deliveryAgent:
        return {
            catalogueView(RouteNames::deliveryCatalogue),
            shortcut("nav.expenses", "Expenses", "profile.link.expenses", "Add and review delivery expenses",
                RouteNames::expenses, AppIcon::wallet),
        };
    case AppRole::manager:
    case AppRole::receptionist:
    case AppRole::waiter:
    case AppRole::tableRunner:
    case AppRole::chef:
    case AppRole::cleaner:
        break;
    }
    return {
        shortcut("nav.pos", "POS", "profile.link.pos", "Create KOTs, bills, and payments", RouteNames::pos,
            AppIcon::pointOfSale),
        shortcut("nav.tables", "Tables", "profile.link.tables", "View and update dining table statuses",
            RouteNames::tables, AppIcon::tableRestaurant),
        shortcut("nav.deliveries", "Deliveries", "profile.link.deliveries",
            "Manage delivery orders and assignments", RouteNames::adminOrders, AppIcon::deliveryTruck),
        catalogueView(RouteNames::catalogue),
    };
}

} // namespace

QList<ProfileShortcut> profileShortcuts(const AppUser& user)
{
    QList<ProfileShortcut> shortcuts = roleShortcuts(user.role);
    shortcuts.removeIf(
        [&user](const ProfileShortcut& shortcut) { return !guardOpensRoute(shortcut.routeName, user); });
    return shortcuts;
}

} // namespace dovrenta
