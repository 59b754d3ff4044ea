/*
 * Holds the route table and the two lookups that start from a name or a role. Path matching walks
 * the table from the top and takes the first pattern that fits, so the position of an entry is
 * part of its meaning. Lookup by name walks the same table but depends on names being unique, not
 * on order. The table is built on the first call and lives until the program ends, so pointers to
 * its entries, such as the one in a RouteMatch, stay valid.
 */
#include "shared/router/app_routes.h"

#include <array>

namespace dovrenta {

namespace {

// Makes an entry that opens a page: the empty redirect is what tells it apart from the entries
// made by redirect(). The path is read as Latin-1, one character for each byte, so patterns have
// to stay within that range.
AppRoute screen(const QString& name, const char* path)
{
    return { name, QString::fromLatin1(path), std::nullopt };
}

// Makes an entry that only points elsewhere. The target is a finished path, not a pattern: nothing
// here fills ":name" parts in it, and it is stored without a check that some route matches it.
AppRoute redirect(const QString& name, const char* path, const char* target)
{
    return { name, QString::fromLatin1(path), QString::fromLatin1(target) };
}

} // namespace

// Order matters only between patterns with the same number of segments. "/admin/orders/ready" fits
// both readyOrders and adminOrderDetails, and the first one listed wins; with the two swapped,
// "ready" would be taken as an orderId. "/admin/orders/17" fails on the literal entries and
// reaches adminOrderDetails with orderId "17".
std::span<const AppRoute> appRoutes()
{
    // The size has to equal the number of entries. Too small does not compile; too large compiles
    // but fills the rest with empty routes, whose empty pattern has no segments and would match
    // "/".
    static const std::array<AppRoute, 75> routes {
        screen(RouteNames::splash, "/splash"),
        screen(RouteNames::login, "/login"),
        screen(RouteNames::otp, "/otp"),
        screen(RouteNames::adminDashboard, "/admin/dashboard"),
        screen(RouteNames::adminOrders, "/admin/orders"),
        screen(RouteNames::adminAllOrders, "/admin/all-orders"),
        screen(RouteNames::tables, "/admin/tables"),
        screen(RouteNames::tableDetails, "/admin/tables/:tableId"),
        screen(RouteNames::tableHistory, "/admin/tables/:tableId/history"),
        screen(RouteNames::pos, "/admin/pos"),
        screen(RouteNames::posBillDetails, "/admin/pos/bills/:billId"),
        screen(RouteNames::kitchen, "/admin/kitchen"),
        redirect(RouteNames::adminOrderCreate, "/admin/orders/new", "/admin/pos"),
        screen(RouteNames::readyOrders, "/admin/orders/ready"),
        screen(RouteNames::assignAgent, "/admin/orders/assign"),
        screen(RouteNames::adminMapPicker, "/admin/orders/map-picker"),
        screen(RouteNames::adminOrderDetails, "/admin/orders/:orderId"),
        screen(RouteNames::adminOrderEdit, "/admin/orders/:orderId/edit"),
        screen(RouteNames::agents, "/admin/agents"),
        screen(RouteNames::employees, "/admin/employees"),
        screen(RouteNames::agentCreate, "/admin/agents/new"),
        screen(RouteNames::agentDetails, "/admin/agents/:agentId"),
        screen(RouteNames::agentEdit, "/admin/agents/:agentId/edit"),
        screen(RouteNames::admins, "/admin/admins"),
        screen(RouteNames::adminCreate, "/admin/admins/new"),
        screen(RouteNames::adminDetails, "/admin/admins/:adminId"),
        screen(RouteNames::adminEdit, "/admin/admins/:adminId/edit"),
        screen(RouteNames::receptionists, "/admin/receptionists"),
        screen(RouteNames::receptionistCreate, "/admin/receptionists/new"),
        screen(RouteNames::receptionistDetails, "/admin/receptionists/:receptionistId"),
        screen(RouteNames::receptionistEdit, "/admin/receptionists/:receptionistId/edit"),
        screen(RouteNames::customers, "/admin/customers"),
        screen(RouteNames::customerCreate, "/admin/customers/new"),
        screen(RouteNames::customerDetails, "/admin/customers/:customerId"),
        screen(RouteNames::customerEdit, "/admin/customers/:customerId/edit"),
        screen(RouteNames::customerLocationCreate, "/admin/customers/:customerId/locations/new"),
        screen(RouteNames::customerLocationEdit, "/admin/customers/:customerId/locations/:locationId/edit"),
        screen(RouteNames::reports, "/admin/reports"),
        screen(RouteNames::catalogue, "/admin/catalogue"),
        screen(RouteNames::catalogueCategoryItems, "/admin/catalogue/categories/:categoryId/items"),
        screen(RouteNames::catalogueCategoryCreate, "/admin/catalogue/categories/new"),
        screen(RouteNames::catalogueCategoryEdit, "/admin/catalogue/categories/:categoryId/edit"),
        screen(RouteNames::catalogueItemCreate, "/admin/catalogue/items/new"),
        screen(RouteNames::catalogueItemEdit, "/admin/catalogue/items/:itemId/edit"),
        screen(RouteNames::adminExpenses, "/admin/expenses"),
        screen(RouteNames::adminExpenseCreate, "/admin/expenses/new"),
        redirect(RouteNames::settings, "/admin/settings", "/admin/settings/preferences"),
        screen(RouteNames::settingsPreferences, "/admin/settings/preferences"),
        screen(RouteNames::settingsStore, "/admin/settings/store"),
        screen(RouteNames::settingsInvoices, "/admin/settings/invoices"),
        screen(RouteNames::settingsUpi, "/admin/settings/upi"),
        screen(RouteNames::settingsPrinting, "/admin/settings/printing"),
        screen(RouteNames::settingsLayouts, "/admin/settings/layouts"),
        screen(RouteNames::settingsRoles, "/admin/settings/roles"),
        screen(RouteNames::settingsCategories, "/admin/settings/categories"),
        screen(RouteNames::settingsKitchens, "/admin/settings/kitchens"),
        screen(RouteNames::help, "/admin/help"),
        screen(RouteNames::adminProfile, "/admin/profile"),
        screen(RouteNames::adminProfileEdit, "/admin/profile/edit"),
        screen(RouteNames::deliveryDashboard, "/agent/dashboard"),
        screen(RouteNames::deliveryOrders, "/agent/orders"),
        screen(RouteNames::deliveryRoute, "/agent/route"),
        screen(RouteNames::deliveryCustomers, "/agent/customers"),
        screen(RouteNames::deliveryCustomerDetails, "/agent/customers/:customerId"),
        screen(RouteNames::deliveryCatalogue, "/agent/catalogue"),
        screen(RouteNames::deliveryCatalogueCategoryItems, "/agent/catalogue/categories/:categoryId/items"),
        screen(RouteNames::deliveryReports, "/agent/reports"),
        screen(RouteNames::sharedLocationOrderPicker, "/agent/orders/update-location"),
        screen(RouteNames::deliveryOrderDetails, "/agent/orders/:orderId"),
        screen(RouteNames::deliveryOrderSelfAssign, "/agent/orders/:orderId/self-assign"),
        screen(RouteNames::deliveryOrderStartPhoto, "/agent/orders/:orderId/start-photo"),
        screen(RouteNames::expenseCreate, "/agent/expenses/new"),
        screen(RouteNames::expenses, "/agent/expenses"),
        screen(RouteNames::deliveryProfile, "/agent/profile"),
        screen(RouteNames::deliveryProfileEdit, "/agent/profile/edit"),
    };
    return routes;
}

// A linear search by exact, case-sensitive name. The pointer leads into the static table, so
// callers neither free it nor copy the route to keep it. With a duplicate name only the earlier
// entry could be found.
const AppRoute* findAppRoute(const QString& name)
{
    for (const AppRoute& route : appRoutes()) {
        if (route.name == name) {
            return &route;
        }
    }
    return nullptr;
}

// Returns a name, not a path, so the caller still has to turn it into a location. The guard plays
// no part here: whether the user may open the route is decided separately.
QString roleStartRouteName(AppRole role)
{
    // There is no default branch, so a compiler that checks enum switches can point out a role
    // added later and not placed here.
    switch (role) {
    case AppRole::superAdmin:
    case AppRole::admin:
        return RouteNames::adminDashboard;
    case AppRole::deliveryAgent:
        return RouteNames::deliveryDashboard;
    case AppRole::manager:
    case AppRole::receptionist:
    case AppRole::waiter:
    case AppRole::tableRunner:
    case AppRole::chef:
    case AppRole::cleaner:
        break;
    }
    // Reached by the roles that break out above, and also by a value outside the enum, so the
    // function has an answer for every input.
    return RouteNames::adminOrders;
}

} // namespace dovrenta
