#include "core/security/app_access.h"

#include <QHash>

#include <initializer_list>
#include <vector>

namespace dovrenta {

namespace {

struct RouteGroup {
    QStringList routes;
    QStringList permissions;
};

const QHash<QString, QStringList>& routePermissions()
{
    static const QHash<QString, QStringList> table = [] {
        const std::vector<RouteGroup> groups = {
            {{"adminDashboard", "deliveryDashboard"}, {"dashboard.view"}},
            {{"pos", "posBillDetails"}, {"pos.access"}},
            {{"kitchen"}, {"kitchen.view", "kitchen.view_ready"}},
            {{"tables", "tableDetails", "tableHistory"}, {"tables.view", "tables.view_cleaning"}},
            {{"adminAllOrders", "adminOrderDetails"},
             {"orders.view_all", "orders.view_dine_in", "orders.view_ready_dine_in"}},
            {{"adminOrders"}, {"orders.view_all", "orders.assign_delivery"}},
            {{"readyOrders", "assignAgent"}, {"orders.assign_delivery"}},
            {{"adminOrderCreate"}, {"orders.create", "orders.create_dine_in"}},
            {{"adminOrderEdit"}, {"orders.update", "orders.update_dine_in"}},
            {{"deliveryOrders", "deliveryRoute", "deliveryOrderDetails"}, {"orders.view_own_delivery"}},
            {{"deliveryOrderSelfAssign"}, {"orders.self_assign_delivery"}},
            {{"deliveryOrderStartPhoto"}, {"orders.mark_delivered"}},
            {{"sharedLocationOrderPicker"}, {"orders.create"}},
            {{"employees", "agents", "admins", "receptionists", "agentDetails", "adminDetails", "receptionistDetails"},
             {"employees.view"}},
            {{"agentCreate", "adminCreate", "receptionistCreate"}, {"employees.create"}},
            {{"agentEdit", "adminEdit", "receptionistEdit"}, {"employees.update"}},
            {{"customers", "customerDetails"}, {"customers.view", "customers.view_limited", "customers.view_delivery"}},
            {{"deliveryCustomers", "deliveryCustomerDetails"}, {"customers.view_delivery"}},
            {{"customerCreate", "customerEdit", "customerLocationCreate", "customerLocationEdit"}, {"customers.manage"}},
            {{"catalogue", "catalogueCategoryItems", "deliveryCatalogue", "deliveryCatalogueCategoryItems"},
             {"catalogue.view"}},
            {{"catalogueCategoryCreate", "catalogueCategoryEdit", "catalogueItemCreate", "catalogueItemEdit"},
             {"catalogue.manage"}},
            {{"reports", "deliveryReports"}, {"reports.view", "reports.view_shift"}},
            {{"adminExpenses", "adminExpenseCreate", "expenses", "expenseCreate"}, {"expenses.create_own"}},
            {{"help"}, {}},
            {{"settings", "settingsPreferences", "settingsPrinting"},
             {"settings.layouts.manage", "settings.store.manage", "settings.roles.manage"}},
            {{"settingsStore", "settingsUpi"}, {"settings.store.manage"}},
            {{"settingsLayouts"}, {"settings.layouts.manage"}},
            {{"settingsRoles"}, {"settings.roles.manage"}},
        };
        QHash<QString, QStringList> byRoute;
        for (const RouteGroup& group : groups) {
            for (const QString& route : group.routes) {
                byRoute.insert(route, group.permissions);
            }
        }
        return byRoute;
    }();
    return table;
}

const QHash<QString, QString>& startPaths()
{
    static const QHash<QString, QString> table = [] {
        const std::initializer_list<std::pair<const char*, const char*>> paths = {
            {"adminDashboard", "/admin/dashboard"},
            {"adminOrders", "/admin/orders"},
            {"adminAllOrders", "/admin/all-orders"},
            {"tables", "/admin/tables"},
            {"tableDetails", "/admin/tables"},
            {"tableHistory", "/admin/tables"},
            {"pos", "/admin/pos"},
            {"posBillDetails", "/admin/pos"},
            {"kitchen", "/admin/kitchen"},
            {"employees", "/admin/employees"},
            {"customers", "/admin/customers"},
            {"catalogue", "/admin/catalogue"},
            {"reports", "/admin/reports"},
            {"adminExpenses", "/admin/expenses"},
            {"help", "/admin/help"},
            {"settings", "/admin/settings/preferences"},
            {"settingsPreferences", "/admin/settings/preferences"},
            {"settingsPrinting", "/admin/settings/printing"},
            {"deliveryDashboard", "/agent/dashboard"},
            {"deliveryOrders", "/agent/orders"},
            {"deliveryRoute", "/agent/route"},
            {"deliveryCustomers", "/agent/customers"},
            {"deliveryCatalogue", "/agent/catalogue"},
            {"deliveryReports", "/agent/reports"},
            {"expenses", "/agent/expenses"},
            {"adminProfile", "/admin/profile"},
            {"deliveryProfile", "/agent/profile"},
        };
        QHash<QString, QString> byRoute;
        for (const auto& [route, path] : paths) {
            byRoute.insert(QString::fromLatin1(route), QString::fromLatin1(path));
        }
        return byRoute;
    }();
    return table;
}

bool isProfileRoute(const QString& routeName)
{
    return routeName == u"adminProfile" || routeName == u"adminProfileEdit" || routeName == u"deliveryProfile"
        || routeName == u"deliveryProfileEdit";
}

} // namespace

bool AppAccess::canOpenRoute(const AppUser& user, const std::optional<QString>& routeName)
{
    if (!routeName || isProfileRoute(*routeName)) {
        return true;
    }
    const QStringList permissions = permissionsForRoute(*routeName);
    return permissions.isEmpty() || user.hasAnyPermission(permissions);
}

QStringList AppAccess::permissionsForRoute(const QString& routeName)
{
    return routePermissions().value(routeName);
}

QString AppAccess::homeRouteName(const AppUser& user)
{
    if (user.hasAnyPermission({"pos.access"})) {
        return QStringLiteral("pos");
    }
    if (user.hasAnyPermission({"kitchen.view", "kitchen.view_ready"})) {
        return QStringLiteral("kitchen");
    }
    if (user.hasAnyPermission({"orders.view_all", "orders.view_dine_in", "orders.view_ready_dine_in"})) {
        return QStringLiteral("adminAllOrders");
    }
    if (user.hasAnyPermission({"orders.view_own_delivery"})) {
        return QStringLiteral("deliveryDashboard");
    }
    if (user.hasAnyPermission({"tables.view", "tables.view_cleaning"})) {
        return QStringLiteral("tables");
    }
    if (user.hasAnyPermission({"catalogue.view"})) {
        return user.isDeliveryOnly() ? QStringLiteral("deliveryCatalogue") : QStringLiteral("catalogue");
    }
    return user.isBackOffice() ? QStringLiteral("adminProfile") : QStringLiteral("deliveryProfile");
}

QString AppAccess::homePath(const AppUser& user)
{
    return pathForRoute(homeRouteName(user));
}

QString AppAccess::pathForRoute(const QString& routeName)
{
    return startPaths().value(routeName, QStringLiteral("/login"));
}

} // namespace dovrenta
