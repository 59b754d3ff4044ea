#include "run_task.h"
#include "shared/router/app_router.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

AppRouter::Guard letEverythingStand()
{
    return [](const RouteLocation&) { return std::nullopt; };
}

// Every route by a location, in the table's order; literal rows are checked
// against the parameter rows that follow them.
TEST(RouteTableTest, EveryLocationOpensItsRoute)
{
    struct Row {
        const char* location;
        const char* route;
        RouteParameters parameters;
    };
    const Row rows[] = {
        { "/splash", "splash", {} },
        { "/login", "login", {} },
        { "/otp?phone=9876543210", "otp", {} },
        { "/admin/dashboard", "adminDashboard", {} },
        { "/admin/orders", "adminOrders", {} },
        { "/admin/all-orders", "adminAllOrders", {} },
        { "/admin/tables", "tables", {} },
        { "/admin/tables/t-1", "tableDetails", { { "tableId", "t-1" } } },
        { "/admin/tables/t-1/history?from=2024-01-01", "tableHistory", { { "tableId", "t-1" } } },
        { "/admin/pos?editOrderId=o1", "pos", {} },
        { "/admin/pos/bills/b-9", "posBillDetails", { { "billId", "b-9" } } },
        { "/admin/kitchen", "kitchen", {} },
        { "/admin/orders/ready", "readyOrders", {} },
        { "/admin/orders/assign?orderId=o1", "assignAgent", {} },
        { "/admin/orders/map-picker", "adminMapPicker", {} },
        { "/admin/orders/o-7", "adminOrderDetails", { { "orderId", "o-7" } } },
        { "/admin/orders/o-7/edit", "adminOrderEdit", { { "orderId", "o-7" } } },
        { "/admin/agents", "agents", {} },
        { "/admin/employees", "employees", {} },
        { "/admin/agents/new", "agentCreate", {} },
        { "/admin/agents/a1", "agentDetails", { { "agentId", "a1" } } },
        { "/admin/agents/a1/edit", "agentEdit", { { "agentId", "a1" } } },
        { "/admin/admins", "admins", {} },
        { "/admin/admins/new", "adminCreate", {} },
        { "/admin/admins/u2", "adminDetails", { { "adminId", "u2" } } },
        { "/admin/admins/u2/edit", "adminEdit", { { "adminId", "u2" } } },
        { "/admin/receptionists", "receptionists", {} },
        { "/admin/receptionists/new", "receptionistCreate", {} },
        { "/admin/receptionists/r3", "receptionistDetails", { { "receptionistId", "r3" } } },
        { "/admin/receptionists/r3/edit", "receptionistEdit", { { "receptionistId", "r3" } } },
        { "/admin/customers", "customers", {} },
        { "/admin/customers/new", "customerCreate", {} },
        { "/admin/customers/c4", "customerDetails", { { "customerId", "c4" } } },
        { "/admin/customers/c4/edit", "customerEdit", { { "customerId", "c4" } } },
        { "/admin/customers/c4/locations/new", "customerLocationCreate", { { "customerId", "c4" } } },
        { "/admin/customers/c4/locations/l5/edit", "customerLocationEdit",
            { { "customerId", "c4" }, { "locationId", "l5" } } },
        { "/admin/reports", "reports", {} },
        { "/admin/catalogue?q=tea", "catalogue", {} },
        { "/admin/catalogue/categories/k6/items", "catalogueCategoryItems", { { "categoryId", "k6" } } },
        { "/admin/catalogue/categories/new", "catalogueCategoryCreate", {} },
        { "/admin/catalogue/categories/k6/edit", "catalogueCategoryEdit", { { "categoryId", "k6" } } },
        { "/admin/catalogue/items/new?categoryId=k6", "catalogueItemCreate", {} },
        { "/admin/catalogue/items/i7/edit", "catalogueItemEdit", { { "itemId", "i7" } } },
        { "/admin/expenses", "adminExpenses", {} },
        { "/admin/expenses/new", "adminExpenseCreate", {} },
        { "/admin/settings/preferences", "settingsPreferences", {} },
        { "/admin/settings/store", "settingsStore", {} },
        { "/admin/settings/invoices", "settingsInvoices", {} },
        { "/admin/settings/upi", "settingsUpi", {} },
        { "/admin/settings/printing", "settingsPrinting", {} },
        { "/admin/settings/layouts", "settingsLayouts", {} },
        { "/admin/settings/roles", "settingsRoles", {} },
        { "/admin/settings/categories", "settingsCategories", {} },
        { "/admin/settings/kitchens", "settingsKitchens", {} },
        { "/admin/help?context=pos", "help", {} },
        { "/admin/profile", "adminProfile", {} },
        { "/admin/profile/edit", "adminProfileEdit", {} },
        { "/agent/dashboard", "deliveryDashboard", {} },
        { "/agent/orders", "deliveryOrders", {} },
        { "/agent/route", "deliveryRoute", {} },
        { "/agent/customers", "deliveryCustomers", {} },
        { "/agent/customers/c4", "deliveryCustomerDetails", { { "customerId", "c4" } } },
        { "/agent/catalogue", "deliveryCatalogue", {} },
        { "/agent/catalogue/categories/k6/items", "deliveryCatalogueCategoryItems",
            { { "categoryId", "k6" } } },
        { "/agent/reports", "deliveryReports", {} },
        { "/agent/orders/update-location", "sharedLocationOrderPicker", {} },
        { "/agent/orders/o-7", "deliveryOrderDetails", { { "orderId", "o-7" } } },
        { "/agent/orders/o-7/self-assign", "deliveryOrderSelfAssign", { { "orderId", "o-7" } } },
        { "/agent/orders/o-7/start-photo", "deliveryOrderStartPhoto", { { "orderId", "o-7" } } },
        { "/agent/expenses/new", "expenseCreate", {} },
        { "/agent/expenses", "expenses", {} },
        { "/agent/profile", "deliveryProfile", {} },
        { "/agent/profile/edit", "deliveryProfileEdit", {} },
    };
    // The two redirect routes are checked below; every other route has a row.
    ASSERT_EQ(std::size(rows) + 2, appRoutes().size());

    AppRouter router(letEverythingStand());
    for (const Row& row : rows) {
        router.goToLocation(QString::fromUtf8(row.location));
        const RouteEntry& entry = router.current();
        ASSERT_TRUE(entry.route) << row.location << ": " << entry.error.toStdString();
        EXPECT_EQ(entry.route->name, QString::fromLatin1(row.route)) << row.location;
        EXPECT_EQ(entry.pathParameters, row.parameters) << row.location;
        // The named location of the route leads back to the same page.
        const auto named = namedLocation(entry.route->name, entry.pathParameters, entry.location.query);
        ASSERT_TRUE(named) << row.route;
        EXPECT_EQ(named->toString(), QString::fromUtf8(row.location)) << row.route;
    }
}

TEST(RouteTableTest, FixedRedirectsQueriesAndPathsWithoutARoute)
{
    AppRouter router(letEverythingStand());
    router.go(QStringLiteral("adminOrderCreate"));
    EXPECT_EQ(router.current().location.path, u"/admin/pos");
    EXPECT_EQ(router.current().routeName(), u"pos");
    router.go(RouteNames::settings);
    EXPECT_EQ(router.current().location.path, u"/admin/settings/preferences");
    EXPECT_EQ(router.current().routeName(), u"settingsPreferences");

    router.go(RouteNames::otp, {}, { { "phone", "98765 43210&x=1" } });
    EXPECT_EQ(router.current().location.query.value(QStringLiteral("phone")), u"98765 43210&x=1");
    router.go(RouteNames::tableDetails, { { "tableId", "table one" } });
    EXPECT_EQ(router.current().location.path, u"/admin/tables/table%20one");
    EXPECT_EQ(router.current().pathParameters.value(QStringLiteral("tableId")), u"table one");

    // No route: the error page. Ids that would change a service path match nothing.
    for (const char* location : { "/nowhere", "/Admin/Tables", "/admin/tables/%2E%2E",
             "/admin/tables/a%2Fb/history", "/admin/orders/..%5C..", "/admin/tables/x/y/z" }) {
        router.goToLocation(QString::fromLatin1(location));
        EXPECT_EQ(router.current().route, nullptr) << location;
        EXPECT_FALSE(router.current().error.isEmpty()) << location;
    }

    // An unknown name or a missing parameter changes nothing.
    router.go(RouteNames::tables);
    QSignalSpy changed(&router, &AppRouter::changed);
    router.go(QStringLiteral("noSuchRoute"));
    router.go(RouteNames::tableDetails);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(router.current().routeName(), u"tables");
}

TEST(AppRouterTest, GoReplacesPushStacksPopReturnsAndExtrasAreTyped)
{
    struct Place {
        double latitude = 0;
    };
    AppRouter router(letEverythingStand());
    EXPECT_EQ(router.current().location.path, u"/splash");
    EXPECT_FALSE(router.canPop());

    router.go(RouteNames::tableDetails, { { "tableId", "t1" } });
    router.push(QStringLiteral("tableHistory"), { { "tableId", "t1" } }, { { "customer", "Anu" } });
    ASSERT_EQ(router.stack().size(), 2u);
    EXPECT_TRUE(router.canPop());
    EXPECT_EQ(router.current().location.toString(), u"/admin/tables/t1/history?customer=Anu");
    router.pop();
    EXPECT_EQ(router.current().routeName(), u"tableDetails");
    router.pop(); // the only page stays
    EXPECT_EQ(router.stack().size(), 1u);

    router.go(RouteNames::pos, {}, {}, Place { 12.5 });
    ASSERT_TRUE(router.current().extraAs<Place>());
    EXPECT_EQ(router.current().extraAs<Place>()->latitude, 12.5);
    EXPECT_FALSE(router.current().extraAs<QString>());
    router.push(RouteNames::sharedLocationOrderPicker);
    EXPECT_FALSE(router.current().extraAs<Place>());
    const int pushedId = router.current().id;
    router.go(RouteNames::pos);
    EXPECT_EQ(router.stack().size(), 1u);
    EXPECT_NE(router.current().id, pushedId);
}

TEST(AppRouterTest, APushedPageGivesTheValueItPoppedWithElseNone)
{
    AppRouter router(letEverythingStand());
    router.go(RouteNames::pos);

    const struct {
        const char* how;
        std::function<void()> leave;
        std::optional<int> value;
    } cases[] {
        { "pops with a value", [&router] { router.popWith(7); }, 7 },
        { "goes back", [&router] { router.pop(); }, std::nullopt },
        { "is replaced by a navigation", [&router] { router.go(RouteNames::pos); }, std::nullopt },
    };
    for (const auto& [how, leave, value] : cases) {
        SCOPED_TRACE(how);
        auto picking = router.pushForResult(RouteNames::adminMapPicker, QStringLiteral("start"));
        EXPECT_EQ(router.current().routeName(), RouteNames::adminMapPicker);
        EXPECT_EQ(router.current().extraAs<QString>(), u"start"_qs);
        leave();
        const std::any result = test::runTask(std::move(picking), std::chrono::milliseconds(500));
        EXPECT_EQ(result.has_value() ? std::optional(std::any_cast<int>(result)) : std::nullopt, value);
        EXPECT_EQ(router.current().routeName(), RouteNames::pos);
    }

    // A page pushed above it leaves first and does not end the wait.
    auto picking = router.pushForResult(RouteNames::adminMapPicker);
    router.push(RouteNames::help);
    router.popWith(1);
    router.popWith(2);
    EXPECT_EQ(std::any_cast<int>(test::runTask(std::move(picking), std::chrono::milliseconds(500))), 2);

    // The router's end ends the wait without a value.
    auto router2 = std::make_unique<AppRouter>(letEverythingStand());
    auto orphaned = router2->pushForResult(RouteNames::adminMapPicker);
    router2.reset();
    EXPECT_FALSE(test::runTask(std::move(orphaned), std::chrono::milliseconds(500)).has_value());
}

// A guard that turns away the paths the test closes, to "/admin/profile":
// rights taken from the user while pages are on the stack.
TEST(AppRouterTest, PagesTheUserMayNoLongerOpenLeaveOnRefreshAndAreNotShownAgainByBack)
{
    QStringList closed;
    AppRouter router([&closed](const RouteLocation& location) -> std::optional<QString> {
        if (closed.contains(location.path)) {
            return QStringLiteral("/admin/profile");
        }
        return std::nullopt;
    });
    const struct {
        const char* what;
        QStringList closedPaths;
        bool byRefresh;
        const char* shownAfter;
        std::size_t pagesAfter;
    } cases[] = {
        { "nothing closed: Back shows the page below", {}, false, "/admin/reports", 1 },
        { "nothing closed: a refresh keeps both", {}, true, "/admin/help", 2 },
        { "the page below closed: Back goes to its redirect", { u"/admin/reports"_qs }, false,
            "/admin/profile", 1 },
        { "the page below closed: a refresh leaves it", { u"/admin/reports"_qs }, true, "/admin/profile", 1 },
        { "the page shown closed: a refresh leaves it", { u"/admin/help"_qs }, true, "/admin/profile", 1 },
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.what);
        closed.clear();
        router.go(RouteNames::reports);
        auto waiting = router.pushForResult(RouteNames::help);
        closed = check.closedPaths;
        if (check.byRefresh) {
            router.refresh();
        } else {
            router.popWith(5);
        }
        EXPECT_EQ(router.current().location.path, QString::fromLatin1(check.shownAfter));
        EXPECT_EQ(router.stack().size(), check.pagesAfter);
        // The pushed page's wait ends with its value only where the page below still stands.
        router.go(RouteNames::reports);
        const std::any result = test::runTask(std::move(waiting), std::chrono::milliseconds(500));
        EXPECT_EQ(result.has_value(), !check.byRefresh && check.closedPaths.isEmpty());
    }
}

TEST(AppRouterTest, GoKeepingPageChangesOnlyTheQueryOfTheSameRoute)
{
    AppRouter router(letEverythingStand());
    router.go(RouteNames::catalogueCategoryItems, { { "categoryId", "c1" } });
    const int page = router.current().id;
    router.goKeepingPage(RouteNames::catalogueCategoryItems, { { "categoryId", "c1" } }, { { "q", "dal" } });
    EXPECT_EQ(router.current().id, page);
    EXPECT_EQ(router.current().location.toString(), u"/admin/catalogue/categories/c1/items?q=dal");

    const struct {
        const char* what;
        QString name;
        RouteParameters pathParameters;
    } others[] = {
        { "other path parameters", RouteNames::catalogueCategoryItems, { { "categoryId", "c2" } } },
        { "another route", RouteNames::catalogue, {} },
    };
    for (const auto& other : others) {
        const int before = router.current().id;
        router.goKeepingPage(other.name, other.pathParameters, { { "q", "x" } });
        EXPECT_NE(router.current().id, before) << other.what;
        EXPECT_EQ(router.stack().size(), 1u) << other.what;
    }
    // A pushed page is left the normal way.
    router.push(RouteNames::catalogueCategoryCreate);
    const int pushed = router.current().id;
    router.goKeepingPage(RouteNames::catalogueCategoryCreate);
    EXPECT_NE(router.current().id, pushed);
    EXPECT_EQ(router.stack().size(), 1u);
}

TEST(AppRouterTest, RedirectsEndOnTheErrorPageAfterFiveInARow)
{
    // The guard walks "/hop/<n>" to "/hop/<n+1>" until `last`, then lets "/login" stand.
    int last = 0;
    AppRouter router([&last](const RouteLocation& location) -> std::optional<QString> {
        if (location.path == u"/login") {
            return std::nullopt;
        }
        const int hop = location.path.section(QLatin1Char('/'), 2).toInt();
        return hop < last ? QStringLiteral("/hop/%1").arg(hop + 1) : QStringLiteral("/login");
    });
    last = 4; // "/hop/0" .. "/hop/4", then "/login": five redirects
    router.goToLocation(QStringLiteral("/hop/0"));
    EXPECT_EQ(router.current().routeName(), u"login");
    last = 5; // six redirects
    router.goToLocation(QStringLiteral("/hop/0"));
    EXPECT_EQ(router.current().route, nullptr);
    EXPECT_TRUE(router.current().error.contains(u"redirect")) << router.current().error.toStdString();

    // A guard that never settles ends on the error page too.
    AppRouter loop([](const RouteLocation& location) -> std::optional<QString> {
        return location.path == u"/a" ? QStringLiteral("/b") : QStringLiteral("/a");
    });
    EXPECT_EQ(loop.current().route, nullptr);
}

} // namespace
} // namespace dovrenta
