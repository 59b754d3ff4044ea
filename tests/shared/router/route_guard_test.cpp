#include "shared/router/app_router.h"
#include "shared/router/route_guard.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

AppUser userWith(AppRole role, QStringList permissions)
{
    AppUser user;
    user.id = QStringLiteral("u1");
    user.role = role;
    user.roleSlugs = { appRoleSlug(role) };
    user.permissions = std::move(permissions);
    user.hasPermissionList = true;
    return user;
}

AppUser withDefaults(AppRole role)
{
    AppUser user = userWith(role, {});
    user.hasPermissionList = false;
    return user;
}

std::optional<QString> guard(const char* location, const std::optional<AppUser>& user)
{
    return appRouteGuard(RouteLocation::parse(QString::fromLatin1(location)), user);
}

TEST(RouteGuardTest, SignInStateAndRouteAccessDecideTheTarget)
{
    const AppUser admin = withDefaults(AppRole::admin);
    const AppUser waiter = withDefaults(AppRole::waiter);
    const AppUser storeOnly = userWith(AppRole::manager, { QStringLiteral("settings.store.manage") });
    // Sees the agent dashboard first, but may not open it: the always open profile.
    const AppUser ownDeliveries
        = userWith(AppRole::deliveryAgent, { QStringLiteral("orders.view_own_delivery") });
    const struct {
        const char* location;
        std::optional<AppUser> user;
        std::optional<QString> target;
    } rows[] = {
        { "/splash", std::nullopt, std::nullopt },
        { "/login", std::nullopt, std::nullopt },
        { "/otp?phone=9876543210", std::nullopt, std::nullopt },
        { "/admin/catalogue?q=tea", std::nullopt, QStringLiteral("/login") },
        { "/admin/tables/t1", std::nullopt, QStringLiteral("/login") },
        { "/nowhere", std::nullopt, QStringLiteral("/login") },
        { "/login", admin, QStringLiteral("/admin/pos") },
        { "/otp", waiter, QStringLiteral("/admin/kitchen") },
        { "/splash", admin, std::nullopt },
        { "/admin/settings/roles", admin, std::nullopt },
        { "/admin/all-orders", waiter, std::nullopt },
        { "/admin/orders", waiter, QStringLiteral("/admin/kitchen") },
        { "/admin/settings/roles", waiter, QStringLiteral("/admin/kitchen") },
        { "/admin/settings/upi", storeOnly, std::nullopt },
        { "/admin/settings/layouts", storeOnly, QStringLiteral("/admin/profile") },
        { "/admin/profile/edit", storeOnly, std::nullopt },
        { "/admin/help", storeOnly, std::nullopt },
        { "/agent/orders", ownDeliveries, std::nullopt },
        { "/admin/pos", ownDeliveries, QStringLiteral("/agent/profile") },
        { "/agent/dashboard", ownDeliveries, QStringLiteral("/agent/profile") },
        { "/login", ownDeliveries, QStringLiteral("/agent/dashboard") },
        { "/nowhere", admin, std::nullopt },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(guard(row.location, row.user), row.target)
            << row.location << (row.user ? " signed in" : " signed out");
    }
}

TEST(RouteGuardTest, TheRouterFollowsTheSignedInUser)
{
    std::optional<AppUser> user;
    AppRouter router([&user](const RouteLocation& location) { return appRouteGuard(location, user); });
    EXPECT_EQ(router.current().routeName(), u"splash");

    // Signed out, a page behind sign-in lands on the sign-in page without its query.
    router.go(RouteNames::catalogue, {}, { { "q", "tea" } });
    EXPECT_EQ(router.current().location.toString(), u"/login");

    // Signing in on the one-time-code page leads home once the router refreshes.
    router.go(RouteNames::otp, {}, { { "phone", "9876543210" } });
    user = withDefaults(AppRole::cleaner);
    router.refresh();
    EXPECT_EQ(router.current().routeName(), u"tables");

    // A refresh that changes nothing keeps the stack.
    router.push(RouteNames::tableDetails, { { "tableId", "t1" } });
    router.refresh();
    EXPECT_EQ(router.stack().size(), 2u);

    // A route the user may not open leads home; going to the sign-in page too.
    router.go(RouteNames::pos);
    EXPECT_EQ(router.current().routeName(), u"tables");
    router.go(RouteNames::login);
    EXPECT_EQ(router.current().routeName(), u"tables");

    // Signing out on any page lands on the sign-in page.
    user.reset();
    router.refresh();
    EXPECT_EQ(router.current().routeName(), u"login");
    EXPECT_EQ(router.stack().size(), 1u);
}

} // namespace
} // namespace dovrenta
