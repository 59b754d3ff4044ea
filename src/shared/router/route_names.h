/*
 * Defines the string keys that tie a route's table entry to the code that refers to it. Being
 * inline, each constant is one object shared by the whole program, however many sources include
 * the header. Lookup compares the text exactly, so a name has to be unique and match in letter
 * case. A name carries no path: the pattern, its parameters and any redirect are set in the route
 * table.
 */
#pragma once

#include <QString>

// The names of the 75 routes, in the order of the route table. Everything
// that names a route (navigation, access rules, the screen table) uses these.
namespace dovrenta::RouteNames {

// Open without signing in, but unlike login and otp it does not by itself send a signed-in user
// home.
inline const QString splash = QStringLiteral("splash");
// The guard sends signed-out users to the literal path "/login", so a change of this route's path
// has to be made there as well.
inline const QString login = QStringLiteral("login");
inline const QString otp = QStringLiteral("otp");
// Start route of the superAdmin and admin roles.
inline const QString adminDashboard = QStringLiteral("adminDashboard");
// Start route of every role that is neither an admin kind nor deliveryAgent.
inline const QString adminOrders = QStringLiteral("adminOrders");
inline const QString adminAllOrders = QStringLiteral("adminAllOrders");
inline const QString tables = QStringLiteral("tables");
// Needs a tableId; without one, namedLocation gives no location.
inline const QString tableDetails = QStringLiteral("tableDetails");
inline const QString tableHistory = QStringLiteral("tableHistory");
inline const QString pos = QStringLiteral("pos");
inline const QString posBillDetails = QStringLiteral("posBillDetails");
inline const QString kitchen = QStringLiteral("kitchen");
// A redirect to "/admin/pos", not a page. Its path "/admin/orders/new" has to stay ahead of
// adminOrderDetails, or "new" would be read as an orderId.
inline const QString adminOrderCreate = QStringLiteral("adminOrderCreate");
inline const QString readyOrders = QStringLiteral("readyOrders");
inline const QString assignAgent = QStringLiteral("assignAgent");
inline const QString adminMapPicker = QStringLiteral("adminMapPicker");
// Takes any third segment after "/admin/orders" that the literal routes before it did not claim.
inline const QString adminOrderDetails = QStringLiteral("adminOrderDetails");
inline const QString adminOrderEdit = QStringLiteral("adminOrderEdit");
inline const QString agents = QStringLiteral("agents");
inline const QString employees = QStringLiteral("employees");
// Listed before agentDetails so that "new" is not taken as an agentId; the other create and
// details pairs under "/admin" follow the same rule.
inline const QString agentCreate = QStringLiteral("agentCreate");
inline const QString agentDetails = QStringLiteral("agentDetails");
inline const QString agentEdit = QStringLiteral("agentEdit");
inline const QString admins = QStringLiteral("admins");
inline const QString adminCreate = QStringLiteral("adminCreate");
inline const QString adminDetails = QStringLiteral("adminDetails");
inline const QString adminEdit = QStringLiteral("adminEdit");
inline const QString receptionists = QStringLiteral("receptionists");
inline const QString receptionistCreate = QStringLiteral("receptionistCreate");
inline const QString receptionistDetails = QStringLiteral("receptionistDetails");
inline const QString receptionistEdit = QStringLiteral("receptionistEdit");
inline const QString customers = QStringLiteral("customers");
inline const QString customerCreate = QStringLiteral("customerCreate");
inline const QString customerDetails = QStringLiteral("customerDetails");
inline const QString customerEdit = QStringLiteral("customerEdit");
inline const QString customerLocationCreate = QStringLiteral("customerLocationCreate");
// Needs two parameters, customerId and locationId; leaving out either gives no location.
inline const QString customerLocationEdit = QStringLiteral("customerLocationEdit");
inline const QString reports = QStringLiteral("reports");
inline const QString catalogue = QStringLiteral("catalogue");
// Its pattern has five segments and that of catalogueCategoryCreate four, so their order does not
// matter.
inline const QString catalogueCategoryItems = QStringLiteral("catalogueCategoryItems");
inline const QString catalogueCategoryCreate = QStringLiteral("catalogueCategoryCreate");
inline const QString catalogueCategoryEdit = QStringLiteral("catalogueCategoryEdit");
inline const QString catalogueItemCreate = QStringLiteral("catalogueItemCreate");
inline const QString catalogueItemEdit = QStringLiteral("catalogueItemEdit");
inline const QString adminExpenses = QStringLiteral("adminExpenses");
inline const QString adminExpenseCreate = QStringLiteral("adminExpenseCreate");
// A redirect to the path of settingsPreferences, so the two have to change together.
inline const QString settings = QStringLiteral("settings");
inline const QString settingsPreferences = QStringLiteral("settingsPreferences");
inline const QString settingsStore = QStringLiteral("settingsStore");
inline const QString settingsInvoices = QStringLiteral("settingsInvoices");
inline const QString settingsUpi = QStringLiteral("settingsUpi");
inline const QString settingsPrinting = QStringLiteral("settingsPrinting");
inline const QString settingsLayouts = QStringLiteral("settingsLayouts");
inline const QString settingsRoles = QStringLiteral("settingsRoles");
inline const QString settingsCategories = QStringLiteral("settingsCategories");
inline const QString settingsKitchens = QStringLiteral("settingsKitchens");
inline const QString help = QStringLiteral("help");
// Where the guard sends a back-office user whose home route is closed to them.
inline const QString adminProfile = QStringLiteral("adminProfile");
inline const QString adminProfileEdit = QStringLiteral("adminProfileEdit");
// Start route of the deliveryAgent role.
inline const QString deliveryDashboard = QStringLiteral("deliveryDashboard");
inline const QString deliveryOrders = QStringLiteral("deliveryOrders");
inline const QString deliveryRoute = QStringLiteral("deliveryRoute");
inline const QString deliveryCustomers = QStringLiteral("deliveryCustomers");
inline const QString deliveryCustomerDetails = QStringLiteral("deliveryCustomerDetails");
inline const QString deliveryCatalogue = QStringLiteral("deliveryCatalogue");
inline const QString deliveryCatalogueCategoryItems = QStringLiteral("deliveryCatalogueCategoryItems");
inline const QString deliveryReports = QStringLiteral("deliveryReports");
// Its path "/agent/orders/update-location" has to be listed before deliveryOrderDetails, which
// would otherwise take "update-location" as an orderId.
inline const QString sharedLocationOrderPicker = QStringLiteral("sharedLocationOrderPicker");
inline const QString deliveryOrderDetails = QStringLiteral("deliveryOrderDetails");
inline const QString deliveryOrderSelfAssign = QStringLiteral("deliveryOrderSelfAssign");
inline const QString deliveryOrderStartPhoto = QStringLiteral("deliveryOrderStartPhoto");
// Comes before expenses without effect on matching, as the two patterns differ in length.
inline const QString expenseCreate = QStringLiteral("expenseCreate");
inline const QString expenses = QStringLiteral("expenses");
// The guard's fallback for users who are not back office.
inline const QString deliveryProfile = QStringLiteral("deliveryProfile");
inline const QString deliveryProfileEdit = QStringLiteral("deliveryProfileEdit");

} // namespace dovrenta::RouteNames
