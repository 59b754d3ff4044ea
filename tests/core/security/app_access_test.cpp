/*
 * Pins down where a user lands after signing in, which routes open for them and which path a route
 * name starts at. The users are parsed from JSON by userFrom, so a record without a permissions
 * key gets the defaults of its role, while a record with one is judged by that list. Each test
 * walks a table of cases with EXPECT checks and streams the case into the message, so a wrong row
 * is named and the remaining rows still run.
 */
#include "core/security/app_access.h"
#include "user_from_json.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::userFrom;

// The defaults of a role can satisfy several screens at once, so these rows also fix which one
// wins. A waiter holds tables.view, kitchen.view and catalogue.view and lands on the kitchen; a
// cleaner has no kitchen permission and lands on the tables.
TEST(AppAccessTest, HomeRouteAndPathOfEachRolesDefaults)
{
    const struct {
        const char* role;
        const char* route;
        const char* path;
    } cases[] = {
        { "super_admin", "pos", "/admin/pos" },
        { "admin", "pos", "/admin/pos" },
        { "manager", "pos", "/admin/pos" },
        { "receptionist", "pos", "/admin/pos" },
        { "waiter", "kitchen", "/admin/kitchen" },
        { "table_runner", "kitchen", "/admin/kitchen" },
        { "chef", "kitchen", "/admin/kitchen" },
        { "delivery_agent", "deliveryDashboard", "/agent/dashboard" },
        { "cleaner", "tables", "/admin/tables" },
    };
    for (const auto& c : cases) {
        // The raw literal supplies the text up to the opening quote of the role, and the last
        // piece closes it. The temporary string lives until the end of the full expression, so the
        // pointer from c_str() is valid while userFrom parses it.
        const AppUser user = userFrom((std::string(R"({"role": ")") + c.role + "\"}").c_str());
        EXPECT_EQ(AppAccess::homeRouteName(user), QString::fromLatin1(c.route)) << c.role;
        EXPECT_EQ(AppAccess::homePath(user), QString::fromLatin1(c.path)) << c.role;
    }
}

// Explicit lists replace the role's defaults, which lets a row set two candidates against each
// other: orders.view_own_delivery beats tables.view, and tables.view_cleaning beats
// catalogue.view. When the list leads to no working screen, the profile is the last resort.
TEST(AppAccessTest, HomeRouteOfServerPermissionLists)
{
    const struct {
        const char* user;
        const char* route;
        const char* path;
    } cases[] = {
        { R"({"role": "manager", "permissions": ["orders.view_ready_dine_in"]})", "adminAllOrders",
            "/admin/all-orders" },
        { R"({"role": "manager", "permissions": ["orders.view_own_delivery", "tables.view"]})",
            "deliveryDashboard", "/agent/dashboard" },
        { R"({"role": "manager", "permissions": ["tables.view_cleaning", "catalogue.view"]})", "tables",
            "/admin/tables" },
        { R"({"role": "delivery_agent", "permissions": ["catalogue.view"]})", "deliveryCatalogue",
            "/agent/catalogue" },
        { R"({"role": "manager", "permissions": ["catalogue.view"]})", "catalogue", "/admin/catalogue" },
        { R"({"role": "manager", "permissions": ["settings.store.manage"]})", "adminProfile",
            "/admin/profile" },
        { R"({"role": "delivery_agent", "permissions": ["settings.store.manage"]})", "deliveryProfile",
            "/agent/profile" },
        { R"({"role": "delivery_agent", "permissions": []})", "deliveryProfile", "/agent/profile" },
    };
    // The role still picks the variant of a screen. With catalogue.view alone a manager gets
    // /admin/catalogue and a delivery agent /agent/catalogue, and the two profile paths differ in
    // the same way.
    for (const auto& c : cases) {
        const AppUser user = userFrom(c.user);
        EXPECT_EQ(AppAccess::homeRouteName(user), QString::fromLatin1(c.route)) << c.user;
        EXPECT_EQ(AppAccess::homePath(user), QString::fromLatin1(c.path)) << c.user;
    }
}

TEST(AppAccessTest, RoutesOpenWithAnyOfTheirPermissions)
{
    // The empty list has to be written out: without the key this manager would hold the 29 default
    // permissions and the closed rows would open.
    const AppUser nobody = userFrom(R"({"role": "manager", "permissions": []})");
    const AppUser waiter = userFrom(R"({"role": "waiter"})");
    const AppUser storeManager = userFrom(R"({"role": "manager", "permissions": ["settings.store.manage"]})");
    const AppUser superAdmin = userFrom(R"({"role": "super_admin", "permissions": []})");
    const AppUser customerManager = userFrom(R"({"role": "manager", "permissions": ["customers.manage"]})");
    const AppUser cashier = userFrom(R"({"role": "manager", "permissions": ["pos.access"]})");
    const struct {
        // A reference avoids copying the user into each row; the users are locals declared above
        // the table and outlive it.
        const AppUser& user;
        std::optional<QString> route;
        bool open;
    } cases[] = {
        { nobody, std::nullopt, true },
        { nobody, QStringLiteral("help"), true },
        { nobody, QStringLiteral("adminProfileEdit"), true },
        { nobody, QStringLiteral("deliveryProfile"), true },
        { nobody, QStringLiteral("splash"), true },
        { nobody, QStringLiteral("pos"), false },
        { waiter, QStringLiteral("adminAllOrders"), true },
        { waiter, QStringLiteral("adminOrderDetails"), true },
        { waiter, QStringLiteral("adminOrders"), false },
        { waiter, QStringLiteral("customers"), true },
        { waiter, QStringLiteral("customerCreate"), false },
        { storeManager, QStringLiteral("settings"), true },
        { storeManager, QStringLiteral("settingsPreferences"), true },
        { storeManager, QStringLiteral("settingsPrinting"), true },
        { storeManager, QStringLiteral("settingsStore"), true },
        { storeManager, QStringLiteral("settingsUpi"), true },
        { storeManager, QStringLiteral("settingsInvoices"), true },
        { nobody, QStringLiteral("settingsInvoices"), false },
        { waiter, QStringLiteral("settingsInvoices"), false },
        { nobody, QStringLiteral("adminMapPicker"), false },
        { waiter, QStringLiteral("adminMapPicker"), true },
        { storeManager, QStringLiteral("adminMapPicker"), false },
        { customerManager, QStringLiteral("adminMapPicker"), true },
        { cashier, QStringLiteral("adminMapPicker"), true },
        { storeManager, QStringLiteral("settingsLayouts"), false },
        { storeManager, QStringLiteral("settingsRoles"), false },
        { storeManager, QStringLiteral("settingsKitchens"), false },
        { storeManager, QStringLiteral("settingsCategories"), false },
        { superAdmin, QStringLiteral("settingsRoles"), true },
        { superAdmin, QStringLiteral("deliveryOrderStartPhoto"), true },
    };
    for (const auto& c : cases) {
        // The route is optional, and a missing one counts as open, so the message needs a
        // substitute text for that row.
        EXPECT_EQ(AppAccess::canOpenRoute(c.user, c.route), c.open)
            << c.route.value_or(QStringLiteral("(none)")).toStdString();
    }

    // One key of the list is enough to open the route: the waiter's defaults contain kitchen.view,
    // the table runner's only kitchen.view_ready. The comparison also fixes the order of the keys.
    EXPECT_EQ(AppAccess::permissionsForRoute(QStringLiteral("kitchen")),
        QStringList({ QStringLiteral("kitchen.view"), QStringLiteral("kitchen.view_ready") }));
    EXPECT_EQ(AppAccess::permissionsForRoute(QStringLiteral("deliveryOrderStartPhoto")),
        QStringList({ QStringLiteral("orders.mark_delivered") }));
    // An unknown name gives the same empty list as a route that needs no permission, so the list
    // alone cannot tell the two apart.
    EXPECT_TRUE(AppAccess::permissionsForRoute(QStringLiteral("help")).isEmpty());
    EXPECT_TRUE(AppAccess::permissionsForRoute(QStringLiteral("nowhere")).isEmpty());
}

// A name need not map to a page of its own: tableHistory starts at the tables, and settings at its
// preferences page. Names without a start path fall back to /login, and that includes
// adminOrderDetails, although a waiter may open that route.
TEST(AppAccessTest, StartPathsOfRouteNames)
{
    const struct {
        const char* route;
        const char* path;
    } cases[] = {
        { "tableHistory", "/admin/tables" },
        { "posBillDetails", "/admin/pos" },
        { "settings", "/admin/settings/preferences" },
        { "settingsPrinting", "/admin/settings/printing" },
        { "expenses", "/agent/expenses" },
        { "adminExpenses", "/admin/expenses" },
        { "help", "/admin/help" },
        { "adminOrderDetails", "/login" },
        { "somewhere", "/login" },
        { "", "/login" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppAccess::pathForRoute(QString::fromLatin1(c.route)), QString::fromLatin1(c.path))
            << c.route;
    }
}

} // namespace
} // namespace dovrenta
