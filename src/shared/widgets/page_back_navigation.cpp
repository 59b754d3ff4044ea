#include "shared/widgets/page_back_navigation.h"

#include "core/security/app_access.h"
#include "shared/router/route_names.h"

#include <QSet>

#include <array>

namespace dovrenta::PageBackNavigation {

bool isRootTab(const QString& routeName)
{
    static const QSet<QString> rootTabs {
        RouteNames::adminDashboard,
        RouteNames::adminOrders,
        RouteNames::adminAllOrders,
        RouteNames::tables,
        RouteNames::kitchen,
        RouteNames::agents,
        RouteNames::admins,
        RouteNames::employees,
        RouteNames::receptionists,
        RouteNames::customers,
        RouteNames::reports,
        RouteNames::catalogue,
        RouteNames::settings,
        RouteNames::settingsPreferences,
        RouteNames::settingsStore,
        RouteNames::settingsInvoices,
        RouteNames::settingsUpi,
        RouteNames::settingsLayouts,
        RouteNames::settingsRoles,
        RouteNames::help,
        RouteNames::adminProfile,
        RouteNames::deliveryDashboard,
        RouteNames::deliveryOrders,
        RouteNames::deliveryRoute,
        RouteNames::deliveryCustomers,
        RouteNames::deliveryReports,
        RouteNames::expenses,
        RouteNames::deliveryProfile,
    };
    return rootTabs.contains(routeName);
}

QString routeForPath(const QString& path)
{
    static const std::array<std::pair<const char*, QString>, 16> prefixes { {
        { "/admin/all-orders", RouteNames::adminAllOrders },
        { "/admin/tables", RouteNames::tables },
        { "/admin/kitchen", RouteNames::kitchen },
        { "/admin/orders", RouteNames::adminOrders },
        { "/admin/agents", RouteNames::agents },
        { "/admin/admins", RouteNames::admins },
        { "/admin/employees", RouteNames::employees },
        { "/admin/customers", RouteNames::customers },
        { "/admin/catalogue", RouteNames::catalogue },
        { "/admin/expenses", RouteNames::adminDashboard },
        { "/admin/profile", RouteNames::adminProfile },
        { "/admin/help", RouteNames::adminDashboard },
        { "/agent/orders", RouteNames::deliveryOrders },
        { "/agent/expenses", RouteNames::expenses },
        { "/agent/customers", RouteNames::deliveryCustomers },
        { "/agent/profile", RouteNames::deliveryProfile },
    } };
    for (const auto& [prefix, route] : prefixes) {
        if (path.startsWith(QLatin1String(prefix))) {
            return route;
        }
    }
    return RouteNames::login;
}

SystemBack systemBackAction(bool showBack, const std::optional<QString>& currentRouteName,
    const std::optional<AppUser>& user, const std::optional<QDateTime>& lastPress, const QDateTime& now)
{
    if (showBack) {
        return SystemBack::goBack;
    }
    if (!user || !currentRouteName || !isRootTab(*currentRouteName)) {
        return SystemBack::nothing;
    }
    if (*currentRouteName != AppAccess::homeRouteName(*user)) {
        return SystemBack::goHome;
    }
    if (!lastPress || lastPress->msecsTo(now) > exitWindowMs) {
        return SystemBack::exitHint;
    }
    return SystemBack::closeApplication;
}

} // namespace dovrenta::PageBackNavigation
