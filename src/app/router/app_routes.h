#pragma once

#include "features/auth/data/app_role.h"

#include <QString>

#include <optional>
#include <span>

namespace dovrenta {

// One named route: a path pattern of literal segments and ":name" parameters
// (each matching one non-empty segment), and either a screen or a fixed
// redirect to another path.
struct AppRoute {
    QString name;
    QString path;
    std::optional<QString> redirectTo;
};

// The 75 routes in their matching order: a location opens the first route
// whose pattern matches its whole path, so literal segments come before a
// parameter in the same place ("/admin/orders/ready" before "/admin/orders/:orderId").
std::span<const AppRoute> appRoutes();

// The route of `name`, or none.
const AppRoute* findAppRoute(const QString& name);

// The route names.
namespace RouteNames {
inline const QString splash = QStringLiteral("splash");
inline const QString login = QStringLiteral("login");
inline const QString otp = QStringLiteral("otp");
inline const QString adminDashboard = QStringLiteral("adminDashboard");
inline const QString adminOrders = QStringLiteral("adminOrders");
inline const QString adminAllOrders = QStringLiteral("adminAllOrders");
inline const QString tables = QStringLiteral("tables");
inline const QString tableDetails = QStringLiteral("tableDetails");
inline const QString pos = QStringLiteral("pos");
inline const QString kitchen = QStringLiteral("kitchen");
inline const QString employees = QStringLiteral("employees");
inline const QString customers = QStringLiteral("customers");
inline const QString catalogue = QStringLiteral("catalogue");
inline const QString reports = QStringLiteral("reports");
inline const QString adminExpenses = QStringLiteral("adminExpenses");
inline const QString settings = QStringLiteral("settings");
inline const QString adminProfile = QStringLiteral("adminProfile");
inline const QString adminProfileEdit = QStringLiteral("adminProfileEdit");
inline const QString deliveryDashboard = QStringLiteral("deliveryDashboard");
inline const QString deliveryOrders = QStringLiteral("deliveryOrders");
inline const QString deliveryRoute = QStringLiteral("deliveryRoute");
inline const QString deliveryCustomers = QStringLiteral("deliveryCustomers");
inline const QString deliveryReports = QStringLiteral("deliveryReports");
inline const QString deliveryProfile = QStringLiteral("deliveryProfile");
inline const QString deliveryProfileEdit = QStringLiteral("deliveryProfileEdit");
inline const QString sharedLocationOrderPicker = QStringLiteral("sharedLocationOrderPicker");
inline const QString expenses = QStringLiteral("expenses");
} // namespace RouteNames

// The route a user starts on after start-up and after signing in with a code:
// chosen by the role alone.
QString roleStartRouteName(AppRole role);

} // namespace dovrenta
