#include "shared/widgets/page_back_navigation.h"

#include "core/security/app_access.h"

#include <QSet>

#include <array>

namespace dovrenta::PageBackNavigation {

bool isRootTab(const QString& routeName)
{
    static const QSet<QString> rootTabs{
        u"adminDashboard"_qs,   u"adminOrders"_qs,       u"adminAllOrders"_qs,   u"tables"_qs,
        u"kitchen"_qs,          u"agents"_qs,            u"admins"_qs,           u"employees"_qs,
        u"receptionists"_qs,    u"customers"_qs,         u"reports"_qs,          u"catalogue"_qs,
        u"settings"_qs,         u"settingsPreferences"_qs, u"settingsStore"_qs,  u"settingsInvoices"_qs,
        u"settingsUpi"_qs,      u"settingsLayouts"_qs,   u"settingsRoles"_qs,    u"help"_qs,
        u"adminProfile"_qs,     u"deliveryDashboard"_qs, u"deliveryOrders"_qs,   u"deliveryRoute"_qs,
        u"deliveryCustomers"_qs, u"deliveryReports"_qs,  u"expenses"_qs,         u"deliveryProfile"_qs,
    };
    return rootTabs.contains(routeName);
}

QString routeForPath(const QString& path)
{
    static const std::array<std::pair<const char*, const char*>, 16> prefixes{{
        {"/admin/all-orders", "adminAllOrders"},
        {"/admin/tables", "tables"},
        {"/admin/kitchen", "kitchen"},
        {"/admin/orders", "adminOrders"},
        {"/admin/agents", "agents"},
        {"/admin/admins", "admins"},
        {"/admin/employees", "employees"},
        {"/admin/customers", "customers"},
        {"/admin/catalogue", "catalogue"},
        {"/admin/expenses", "adminDashboard"},
        {"/admin/profile", "adminProfile"},
        {"/admin/help", "adminDashboard"},
        {"/agent/orders", "deliveryOrders"},
        {"/agent/expenses", "expenses"},
        {"/agent/customers", "deliveryCustomers"},
        {"/agent/profile", "deliveryProfile"},
    }};
    for (const auto& [prefix, route] : prefixes) {
        if (path.startsWith(QLatin1String(prefix))) {
            return QString::fromLatin1(route);
        }
    }
    return QStringLiteral("login");
}

SystemBack systemBackAction(bool showBack, const std::optional<QString>& currentRouteName,
                            const std::optional<AppUser>& user, const std::optional<QDateTime>& lastPress,
                            const QDateTime& now)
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
