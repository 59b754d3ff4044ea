#include "shared/widgets/role_destinations.h"

#include "core/localization/app_translations.h"
#include "core/localization/translation_key.h"
#include "core/security/app_access.h"

#include <QHash>

namespace dovrenta::RoleNavigation {

namespace {

NavDestination destination(const char* route, const char* label, AppIcon icon, bool emphasized = false)
{
    return {QString::fromLatin1(route), QString::fromLatin1(label), icon, emphasized};
}

const QList<NavDestination>& staffList()
{
    static const QList<NavDestination> list{
        destination("pos", "POS", AppIcon::pointOfSale, true),
        destination("kitchen", "Kitchen", AppIcon::kitchen),
        destination("tables", "Tables", AppIcon::tableRestaurant),
        destination("adminAllOrders", "Orders", AppIcon::receiptLong),
        destination("adminOrders", "Deliveries", AppIcon::deliveryTruck),
        destination("customers", "Customers", AppIcon::people),
        destination("catalogue", "Catalogue", AppIcon::restaurantMenu),
        destination("reports", "Reports", AppIcon::barChart),
    };
    return list;
}

const QList<NavDestination>& adminList()
{
    static const QList<NavDestination> list = [] {
        QList<NavDestination> result{destination("adminDashboard", "Home", AppIcon::dashboard),
                                     destination("employees", "Employees", AppIcon::groups)};
        result += staffList();
        result += {destination("adminExpenses", "Expenses", AppIcon::wallet),
                   destination("settings", "Settings", AppIcon::settings)};
        return result;
    }();
    return list;
}

const QList<NavDestination>& deliveryList()
{
    static const QList<NavDestination> list = [] {
        QList<NavDestination> result = staffList();
        result += {destination("adminExpenses", "Expenses", AppIcon::wallet),
                   destination("deliveryDashboard", "Home", AppIcon::dashboard),
                   destination("deliveryRoute", "Route", AppIcon::route),
                   destination("deliveryOrders", "Orders", AppIcon::receiptLong, true),
                   destination("deliveryCustomers", "Customers", AppIcon::people),
                   destination("deliveryReports", "Reports", AppIcon::barChart),
                   destination("deliveryProfile", "Menu", AppIcon::menu)};
        return result;
    }();
    return list;
}

const QHash<QString, QString>& highlightTable()
{
    static const QHash<QString, QString> table = [] {
        const std::pair<const char*, QStringList> groups[] = {
            {"employees",
             {"agents", "admins", "receptionists", "agentCreate", "agentDetails", "agentEdit", "adminCreate",
              "adminDetails", "adminEdit", "receptionistCreate", "receptionistDetails", "receptionistEdit"}},
            {"adminOrders", {"adminOrderCreate", "readyOrders", "assignAgent", "adminMapPicker"}},
            {"customers",
             {"customerCreate", "customerDetails", "customerEdit", "customerLocationCreate", "customerLocationEdit"}},
            {"deliveryCustomers", {"deliveryCustomerDetails"}},
            {"catalogue",
             {"catalogueCategoryItems", "catalogueCategoryCreate", "catalogueCategoryEdit", "catalogueItemCreate",
              "catalogueItemEdit"}},
            {"adminExpenses", {"adminExpenseCreate"}},
            {"settings",
             {"settingsPreferences", "settingsStore", "settingsInvoices", "settingsUpi", "settingsLayouts",
              "settingsRoles"}},
            {"deliveryOrders", {"deliveryOrderSelfAssign", "deliveryOrderStartPhoto", "sharedLocationOrderPicker"}},
        };
        QHash<QString, QString> result;
        for (const auto& [target, routes] : groups) {
            for (const QString& route : routes) {
                result.insert(route, QString::fromLatin1(target));
            }
        }
        return result;
    }();
    return table;
}

bool containsRoute(const QList<NavDestination>& list, const QString& routeName)
{
    return std::any_of(list.cbegin(), list.cend(),
                       [&routeName](const NavDestination& entry) { return entry.routeName == routeName; });
}

qsizetype indexOfRoute(const QList<NavDestination>& list, const QString& routeName)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].routeName == routeName) {
            return i;
        }
    }
    return -1;
}

constexpr qsizetype barSlots = 4;
constexpr qsizetype packingThreshold = 6;

} // namespace

QList<NavDestination> candidates(AppRole role)
{
    switch (role) {
    case AppRole::superAdmin:
    case AppRole::admin:
        return adminList();
    case AppRole::deliveryAgent:
        return deliveryList();
    default:
        return staffList();
    }
}

QList<NavDestination> visibleDestinations(const AppUser& user)
{
    QList<NavDestination> visible;
    for (const NavDestination& entry : candidates(user.role)) {
        const QStringList permissions = AppAccess::permissionsForRoute(entry.routeName);
        if (permissions.isEmpty() || user.hasAnyPermission(permissions)) {
            visible.append(entry);
        }
    }
    if (visible.isEmpty()) {
        visible.append(
            destination(user.isBackOffice() ? "adminProfile" : "deliveryProfile", "Profile", AppIcon::person));
    }
    return visible;
}

QString highlightedRouteName(const QString& routeName)
{
    return highlightTable().value(routeName, routeName);
}

PackedMobileDestinations packMobileDestinations(const QList<NavDestination>& visible, const QString& currentRouteName)
{
    if (visible.size() < packingThreshold) {
        return {visible, {}};
    }
    static const QStringList priority{QStringLiteral("adminDashboard"), QStringLiteral("deliveryDashboard"),
                                      QStringLiteral("adminAllOrders"), QStringLiteral("deliveryOrders"),
                                      QStringLiteral("pos"),            QStringLiteral("adminOrders")};
    const QString current = highlightedRouteName(currentRouteName);
    PackedMobileDestinations packed;
    const auto appendFirstWithRoute = [&](const QString& routeName) {
        const qsizetype index = indexOfRoute(visible, routeName);
        if (index >= 0 && packed.primary.size() < barSlots) {
            packed.primary.append(visible[index]);
        }
    };
    for (const QString& routeName : priority) {
        appendFirstWithRoute(routeName);
    }
    if (!containsRoute(packed.primary, current)) {
        appendFirstWithRoute(current);
    }
    for (const NavDestination& entry : visible) {
        if (packed.primary.size() >= barSlots) {
            break;
        }
        if (!containsRoute(packed.primary, entry.routeName)) {
            packed.primary.append(entry);
        }
    }
    for (const NavDestination& entry : visible) {
        if (!containsRoute(packed.primary, entry.routeName)) {
            packed.overflow.append(entry);
        }
    }
    packed.primary.append({moreRouteName, QStringLiteral("More"), AppIcon::menu, false});
    return packed;
}

qsizetype bottomSelectedIndex(const PackedMobileDestinations& packed, const QString& currentRouteName)
{
    const QString key = highlightedRouteName(currentRouteName == u"admins" ? QStringLiteral("adminProfile")
                                                                           : currentRouteName);
    const qsizetype index = indexOfRoute(packed.primary, key);
    if (index >= 0) {
        return index;
    }
    if (containsRoute(packed.overflow, key)) {
        return indexOfRoute(packed.primary, moreRouteName);
    }
    return 0;
}

qsizetype sidebarSelectedIndex(const QList<NavDestination>& visible, const QString& currentRouteName)
{
    return std::max<qsizetype>(0, indexOfRoute(visible, highlightedRouteName(currentRouteName)));
}

QString destinationLabel(const AppTranslations& texts, const NavDestination& destination)
{
    if (destination.routeName == moreRouteName) {
        return texts.t("nav.more", "More");
    }
    return texts.t(translationKeyFromLabel(QStringLiteral("nav"), destination.label), destination.label);
}

QString roleLabel(AppRole role)
{
    switch (role) {
    case AppRole::superAdmin:
    case AppRole::admin:
        return QStringLiteral("Admin");
    case AppRole::manager:
        return QStringLiteral("Manager");
    case AppRole::receptionist:
        return QStringLiteral("Receptionist");
    case AppRole::waiter:
        return QStringLiteral("Waiter");
    case AppRole::tableRunner:
        return QStringLiteral("Table Runner");
    case AppRole::chef:
        return QStringLiteral("Chef");
    case AppRole::deliveryAgent:
        return QStringLiteral("Delivery Agent");
    case AppRole::cleaner:
        return QStringLiteral("Cleaner");
    }
    return QStringLiteral("Admin");
}

} // namespace dovrenta::RoleNavigation
