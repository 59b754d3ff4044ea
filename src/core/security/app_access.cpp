/*
 * Answers two questions from fixed tables: may this user open a route, and where does the user
 * start. canOpenRoute lets profile routes through first, then checks the role that a staff form
 * hands out, and last the permissions of the route. The start page is chosen by a fixed order of
 * permission tests, and its name is then turned into a path. The tables are built on first use and
 * not changed afterwards, so the methods share no state that can vary between calls.
 */
#include "core/security/app_access.h"

#include "core/security/staff_roles.h"
#include "shared/router/route_names.h"

#include <QHash>

#include <initializer_list>
#include <vector>

namespace dovrenta {

namespace {

// One row of the access table: any one of the permissions opens each of the routes. An empty
// permission list marks the routes as open.
struct RouteGroup {
    QStringList routes;
    QStringList permissions;
};

// The rows are grouped for reading and flattened once into a lookup by route name. Being a
// function-local static, the table is built at the first call, and the reference stays valid for
// the rest of the run.
const QHash<QString, QStringList>& routePermissions()
{
    static const QHash<QString, QStringList> table = [] {
        const std::vector<RouteGroup> groups = {
            { { RouteNames::adminDashboard, RouteNames::deliveryDashboard }, { "dashboard.view" } },
            { { RouteNames::pos, RouteNames::posBillDetails }, { "pos.access" } },
            { { RouteNames::kitchen }, { "kitchen.view", "kitchen.view_ready" } },
            { { RouteNames::tables, RouteNames::tableDetails, RouteNames::tableHistory },
                { "tables.view", "tables.view_cleaning" } },
            { { RouteNames::adminAllOrders, RouteNames::adminOrderDetails },
                { "orders.view_all", "orders.view_dine_in", "orders.view_ready_dine_in" } },
            { { RouteNames::adminOrders }, { "orders.view_all", "orders.assign_delivery" } },
            { { RouteNames::readyOrders, RouteNames::assignAgent }, { "orders.assign_delivery" } },
            { { RouteNames::adminOrderCreate }, { "orders.create", "orders.create_dine_in" } },
            // Picked for a new order's delivery (the order form, the POS) and for a customer's location.
            { { RouteNames::adminMapPicker },
                { "orders.create", "orders.create_dine_in", "pos.access", "customers.manage" } },
            { { RouteNames::adminOrderEdit }, { "orders.update", "orders.update_dine_in" } },
            { { RouteNames::deliveryOrders, RouteNames::deliveryRoute, RouteNames::deliveryOrderDetails },
                { "orders.view_own_delivery" } },
            { { RouteNames::deliveryOrderSelfAssign }, { "orders.self_assign_delivery" } },
            { { RouteNames::deliveryOrderStartPhoto }, { "orders.mark_delivered" } },
            // Delivery agents put shared locations onto their own deliveries.
            { { RouteNames::sharedLocationOrderPicker }, { "orders.update_delivery_location" } },
            { { RouteNames::employees, RouteNames::agents, RouteNames::admins, RouteNames::receptionists,
                  RouteNames::agentDetails, RouteNames::adminDetails, RouteNames::receptionistDetails },
                { "employees.view" } },
            { { RouteNames::agentCreate, RouteNames::adminCreate, RouteNames::receptionistCreate },
                { "employees.create" } },
            { { RouteNames::agentEdit, RouteNames::adminEdit, RouteNames::receptionistEdit },
                { "employees.update" } },
            { { RouteNames::customers, RouteNames::customerDetails },
                { "customers.view", "customers.view_limited", "customers.view_delivery" } },
            { { RouteNames::deliveryCustomers, RouteNames::deliveryCustomerDetails },
                { "customers.view_delivery" } },
            { { RouteNames::customerCreate, RouteNames::customerEdit, RouteNames::customerLocationCreate,
                  RouteNames::customerLocationEdit },
                { "customers.manage" } },
            { { RouteNames::catalogue, RouteNames::catalogueCategoryItems, RouteNames::deliveryCatalogue,
                  RouteNames::deliveryCatalogueCategoryItems },
                { "catalogue.view" } },
            { { RouteNames::catalogueCategoryCreate, RouteNames::catalogueCategoryEdit,
                  RouteNames::catalogueItemCreate, RouteNames::catalogueItemEdit },
                { "catalogue.manage" } },
            { { RouteNames::reports, RouteNames::deliveryReports },
                { "reports.view", "reports.view_shift" } },
            { { RouteNames::adminExpenses, RouteNames::adminExpenseCreate, RouteNames::expenses,
                  RouteNames::expenseCreate },
                { "expenses.create_own" } },
            { { RouteNames::help }, {} },
            { { RouteNames::settings, RouteNames::settingsPreferences, RouteNames::settingsPrinting },
                { "settings.layouts.manage", "settings.store.manage", "settings.roles.manage" } },
            { { RouteNames::settingsStore, RouteNames::settingsUpi, RouteNames::settingsInvoices },
                { "settings.store.manage" } },
            { { RouteNames::settingsLayouts }, { "settings.layouts.manage" } },
            { { RouteNames::settingsRoles }, { "settings.roles.manage" } },
            // Kitchens and where each category is prepared belong to the menu.
            { { RouteNames::settingsCategories, RouteNames::settingsKitchens }, { "catalogue.manage" } },
        };
        QHash<QString, QStringList> byRoute;
        for (const RouteGroup& group : groups) {
            for (const QString& route : group.routes) {
                // insert() replaces an earlier entry, so a route named in two groups would keep
                // only the permissions of the later one. Permissions that are alternatives for a
                // route therefore belong together in a single group.
                byRoute.insert(route, group.permissions);
            }
        }
        return byRoute;
    }();
    return table;
}

// Maps route names to the fixed paths at which they can be entered. Some names share a path:
// tableDetails and tableHistory both lead to "/admin/tables", and settings leads to its
// preferences page.
const QHash<QString, QString>& startPaths()
{
    static const QHash<QString, QString> table = [] {
        const std::initializer_list<std::pair<QString, const char*>> paths = {
            { RouteNames::adminDashboard, "/admin/dashboard" },
            { RouteNames::adminOrders, "/admin/orders" },
            { RouteNames::adminAllOrders, "/admin/all-orders" },
            { RouteNames::tables, "/admin/tables" },
            { RouteNames::tableDetails, "/admin/tables" },
            { RouteNames::tableHistory, "/admin/tables" },
            { RouteNames::pos, "/admin/pos" },
            { RouteNames::posBillDetails, "/admin/pos" },
            { RouteNames::kitchen, "/admin/kitchen" },
            { RouteNames::employees, "/admin/employees" },
            { RouteNames::customers, "/admin/customers" },
            { RouteNames::catalogue, "/admin/catalogue" },
            { RouteNames::reports, "/admin/reports" },
            { RouteNames::adminExpenses, "/admin/expenses" },
            { RouteNames::help, "/admin/help" },
            { RouteNames::settings, "/admin/settings/preferences" },
            { RouteNames::settingsPreferences, "/admin/settings/preferences" },
            { RouteNames::settingsPrinting, "/admin/settings/printing" },
            { RouteNames::deliveryDashboard, "/agent/dashboard" },
            { RouteNames::deliveryOrders, "/agent/orders" },
            { RouteNames::deliveryRoute, "/agent/route" },
            { RouteNames::deliveryCustomers, "/agent/customers" },
            { RouteNames::deliveryCatalogue, "/agent/catalogue" },
            { RouteNames::deliveryReports, "/agent/reports" },
            { RouteNames::expenses, "/agent/expenses" },
            { RouteNames::adminProfile, "/admin/profile" },
            { RouteNames::deliveryProfile, "/agent/profile" },
        };
        QHash<QString, QString> byRoute;
        for (const auto& [route, path] : paths) {
            // fromLatin1 suits these paths because they are plain ASCII; other characters in a
            // path would need another conversion.
            byRoute.insert(route, QString::fromLatin1(path));
        }
        return byRoute;
    }();
    return table;
}

// The role that each staff form hands out: the role of its directory.
const QHash<QString, QString>& staffFormRoles()
{
    // The slugs must be spelled as in staffRoleOptions(), since canOpenRoute looks them up in a
    // list taken from there. A misspelt slug would close its form to everyone, whatever their
    // role.
    static const QHash<QString, QString> table {
        { RouteNames::agentCreate, QStringLiteral("delivery_agent") },
        { RouteNames::agentEdit, QStringLiteral("delivery_agent") },
        { RouteNames::adminCreate, QStringLiteral("admin") },
        { RouteNames::adminEdit, QStringLiteral("admin") },
        { RouteNames::receptionistCreate, QStringLiteral("receptionist") },
        { RouteNames::receptionistEdit, QStringLiteral("receptionist") },
    };
    return table;
}

// These routes are matched by name and need no row in the permission table, so even a user without
// a single permission can open their profile.
bool isProfileRoute(const QString& routeName)
{
    return routeName == RouteNames::adminProfile || routeName == RouteNames::adminProfileEdit
        || routeName == RouteNames::deliveryProfile || routeName == RouteNames::deliveryProfileEdit;
}

} // namespace

bool AppAccess::canOpenRoute(const AppUser& user, const std::optional<QString>& routeName)
{
    // Tested before the dereferences below, which need a route name.
    if (!routeName || isProfileRoute(*routeName)) {
        return true;
    }
    // For a route that is not a staff form the lookup gives an empty string, and the role test is
    // skipped. A user whose only role is manager is turned away from adminCreate here, even with
    // "employees.create", because a manager may not grant admin. The same user passes this test
    // for receptionistCreate and goes on to the permission check.
    const QString formRole = staffFormRoles().value(*routeName);
    if (!formRole.isEmpty() && !grantableStaffRoles(user.effectiveRoleSlugs()).contains(formRole)) {
        return false; // a form of a directory whose role the user may not hand out
    }
    const QStringList permissions = permissionsForRoute(*routeName);
    // The role test above does not replace this one: an admin still needs "employees.create" to
    // open a create form. The empty list has to be tested separately, since it means an open route
    // and not one that nobody may open.
    return permissions.isEmpty() || user.hasAnyPermission(permissions);
}

QStringList AppAccess::permissionsForRoute(const QString& routeName)
{
    // value() gives an empty list for a name that is not in the table, the same result as for
    // help, so canOpenRoute treats both as open. A route that needs protection must therefore have
    // a row in the table.
    return routePermissions().value(routeName);
}

// The first matching test wins, so the order ranks the start pages for users with several
// permissions. With "kitchen.view" and "tables.view" the user starts in the kitchen; adding
// "pos.access" moves the start to the POS. Moving a test changes where such users land.
QString AppAccess::homeRouteName(const AppUser& user)
{
    if (user.hasAnyPermission({ "pos.access" })) {
        return RouteNames::pos;
    }
    if (user.hasAnyPermission({ "kitchen.view", "kitchen.view_ready" })) {
        return RouteNames::kitchen;
    }
    if (user.hasAnyPermission({ "orders.view_all", "orders.view_dine_in", "orders.view_ready_dine_in" })) {
        return RouteNames::adminAllOrders;
    }
    if (user.hasAnyPermission({ "orders.view_own_delivery" })) {
        return RouteNames::deliveryDashboard;
    }
    if (user.hasAnyPermission({ "tables.view", "tables.view_cleaning" })) {
        return RouteNames::tables;
    }
    if (user.hasAnyPermission({ "catalogue.view" })) {
        // Both catalogue routes need the same permission, so the permission cannot tell them apart
        // and the kind of user decides between the admin and the agent page.
        return user.isDeliveryOnly() ? RouteNames::deliveryCatalogue : RouteNames::catalogue;
    }
    // Reached when none of the permissions above is held, for example with "reports.view" alone.
    // The profile is a start page that canOpenRoute refuses to nobody.
    return user.isBackOffice() ? RouteNames::adminProfile : RouteNames::deliveryProfile;
}

QString AppAccess::homePath(const AppUser& user)
{
    // Each name that homeRouteName can return has an entry in startPaths(). A new start page needs
    // one too, or its users would be sent to "/login".
    return pathForRoute(homeRouteName(user));
}

QString AppAccess::pathForRoute(const QString& routeName)
{
    // The fallback covers names that have no start path, such as customerDetails, so the result is
    // never empty.
    return startPaths().value(routeName, QStringLiteral("/login"));
}

} // namespace dovrenta
