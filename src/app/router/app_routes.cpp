/*
 * Holds the application's route table and the lookups that need nothing but that table or a user's
 * role. Rows are built by two small helpers, one for routes that show a screen and one for routes
 * that forward to another path. The table is created on first use and then stays at a fixed
 * address, so callers can keep pointers into it. Names are written here as literals, apart from
 * the RouteNames constants, so both spellings have to be changed together.
 */
#include "app/router/app_routes.h"

#include <array>

namespace dovrenta {

namespace {

// An empty redirect target is what marks a row as a screen; the router stops resolving when it
// meets one.
AppRoute screen(const char* name, const char* path)
{
    return {QString::fromLatin1(name), QString::fromLatin1(path), std::nullopt};
}

// The target is a finished path that the router parses as it stands, so a ":name" part in it would
// not be filled in. It must lead to a route of its own: "/admin/settings" forwards to
// "/admin/settings/preferences", which is a screen further down the table.
AppRoute redirect(const char* name, const char* path, const char* target)
{
    return {QString::fromLatin1(name), QString::fromLatin1(path), QString::fromLatin1(target)};
}

} // namespace

// The span refers to a static array, so it and the addresses of its rows stay valid until the
// program ends. The router compares routes by address to tell whether two entries show the same
// one, which works because each route exists once.
std::span<const AppRoute> appRoutes()
{
    // The size must follow the number of rows. One row too many does not compile, but one too few
    // does, and leaves a blank route with an empty name and path at the end. Order matters between
    // patterns of equal length: "/admin/agents/new" placed after "/admin/agents/:agentId" would
    // open the details page with "new" as the id. Patterns with different segment counts, such as
    // "/admin/catalogue/categories/new" and "/admin/catalogue/categories/:categoryId/items",
    // cannot take each other's locations.
    static const std::array<AppRoute, 75> routes{
        screen("splash", "/splash"),
        screen("login", "/login"),
        screen("otp", "/otp"),
        screen("adminDashboard", "/admin/dashboard"),
        screen("adminOrders", "/admin/orders"),
        screen("adminAllOrders", "/admin/all-orders"),
        screen("tables", "/admin/tables"),
        screen("tableDetails", "/admin/tables/:tableId"),
        screen("tableHistory", "/admin/tables/:tableId/history"),
        screen("pos", "/admin/pos"),
        screen("posBillDetails", "/admin/pos/bills/:billId"),
        screen("kitchen", "/admin/kitchen"),
        redirect("adminOrderCreate", "/admin/orders/new", "/admin/pos"),
        screen("readyOrders", "/admin/orders/ready"),
        screen("assignAgent", "/admin/orders/assign"),
        screen("adminMapPicker", "/admin/orders/map-picker"),
        screen("adminOrderDetails", "/admin/orders/:orderId"),
        screen("adminOrderEdit", "/admin/orders/:orderId/edit"),
        screen("agents", "/admin/agents"),
        screen("employees", "/admin/employees"),
        screen("agentCreate", "/admin/agents/new"),
        screen("agentDetails", "/admin/agents/:agentId"),
        screen("agentEdit", "/admin/agents/:agentId/edit"),
        screen("admins", "/admin/admins"),
        screen("adminCreate", "/admin/admins/new"),
        screen("adminDetails", "/admin/admins/:adminId"),
        screen("adminEdit", "/admin/admins/:adminId/edit"),
        screen("receptionists", "/admin/receptionists"),
        screen("receptionistCreate", "/admin/receptionists/new"),
        screen("receptionistDetails", "/admin/receptionists/:receptionistId"),
        screen("receptionistEdit", "/admin/receptionists/:receptionistId/edit"),
        screen("customers", "/admin/customers"),
        screen("customerCreate", "/admin/customers/new"),
        screen("customerDetails", "/admin/customers/:customerId"),
        screen("customerEdit", "/admin/customers/:customerId/edit"),
        screen("customerLocationCreate", "/admin/customers/:customerId/locations/new"),
        screen("customerLocationEdit", "/admin/customers/:customerId/locations/:locationId/edit"),
        screen("reports", "/admin/reports"),
        screen("catalogue", "/admin/catalogue"),
        screen("catalogueCategoryItems", "/admin/catalogue/categories/:categoryId/items"),
        screen("catalogueCategoryCreate", "/admin/catalogue/categories/new"),
        screen("catalogueCategoryEdit", "/admin/catalogue/categories/:categoryId/edit"),
        screen("catalogueItemCreate", "/admin/catalogue/items/new"),
        screen("catalogueItemEdit", "/admin/catalogue/items/:itemId/edit"),
        screen("adminExpenses", "/admin/expenses"),
        screen("adminExpenseCreate", "/admin/expenses/new"),
        redirect("settings", "/admin/settings", "/admin/settings/preferences"),
        screen("settingsPreferences", "/admin/settings/preferences"),
        screen("settingsStore", "/admin/settings/store"),
        screen("settingsInvoices", "/admin/settings/invoices"),
        screen("settingsUpi", "/admin/settings/upi"),
        screen("settingsPrinting", "/admin/settings/printing"),
        screen("settingsLayouts", "/admin/settings/layouts"),
        screen("settingsRoles", "/admin/settings/roles"),
        screen("settingsCategories", "/admin/settings/categories"),
        screen("settingsKitchens", "/admin/settings/kitchens"),
        screen("help", "/admin/help"),
        screen("adminProfile", "/admin/profile"),
        screen("adminProfileEdit", "/admin/profile/edit"),
        screen("deliveryDashboard", "/agent/dashboard"),
        screen("deliveryOrders", "/agent/orders"),
        screen("deliveryRoute", "/agent/route"),
        screen("deliveryCustomers", "/agent/customers"),
        screen("deliveryCustomerDetails", "/agent/customers/:customerId"),
        screen("deliveryCatalogue", "/agent/catalogue"),
        screen("deliveryCatalogueCategoryItems", "/agent/catalogue/categories/:categoryId/items"),
        screen("deliveryReports", "/agent/reports"),
        screen("sharedLocationOrderPicker", "/agent/orders/update-location"),
        screen("deliveryOrderDetails", "/agent/orders/:orderId"),
        screen("deliveryOrderSelfAssign", "/agent/orders/:orderId/self-assign"),
        screen("deliveryOrderStartPhoto", "/agent/orders/:orderId/start-photo"),
        screen("expenseCreate", "/agent/expenses/new"),
        screen("expenses", "/agent/expenses"),
        screen("deliveryProfile", "/agent/profile"),
        screen("deliveryProfileEdit", "/agent/profile/edit"),
    };
    return routes;
}

const AppRoute* findAppRoute(const QString& name)
{
    // A plain scan in table order is enough for a table this small. The comparison is exact and
    // case-sensitive, and redirect rows are found too: "settings" returns a route whose redirectTo
    // is set, so a caller must not assume that the result has a screen.
    for (const AppRoute& route : appRoutes()) {
        if (route.name == name) {
            return &route;
        }
    }
    // An unknown name gives null, so the result has to be tested before use.
    return nullptr;
}

QString roleStartRouteName(AppRole role)
{
    // There is no default case, so a compiler with switch warnings on can point out a role added
    // to the enum but not handled here.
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
        // These roles share the deliveries list, returned after the switch. A value outside the
        // enum would end there as well, so the function gives a route name for whatever it
        // receives. The result is a name and not a path: for a waiter it is "adminOrders", which
        // the table maps to "/admin/orders".
        break;
    }
    return RouteNames::adminOrders;
}

} // namespace dovrenta
