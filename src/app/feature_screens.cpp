#include "app/feature_screens.h"

#include "features/agents/presentation/agent_detail_screen.h"
#include "features/agents/presentation/agent_form_screen.h"
#include "features/agents/presentation/agents_screen.h"
#include "features/agents/presentation/assign_agent_screen.h"
#include "features/agents/presentation/employees_screen.h"
#include "features/auth/presentation/login_screen.h"
#include "features/auth/presentation/otp/otp_screen.h"
#include "features/catalogue/presentation/catalogue_category_form_screen.h"
#include "features/catalogue/presentation/catalogue_category_items_screen.h"
#include "features/catalogue/presentation/catalogue_item_form_screen.h"
#include "features/catalogue/presentation/catalogue_screen.h"
#include "features/customers/presentation/customer_detail_screen.h"
#include "features/customers/presentation/customer_form_screen.h"
#include "features/customers/presentation/customer_location_form_screen.h"
#include "features/customers/presentation/customers_screen.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/delivery/presentation/delivery_route_screen.h"
#include "features/expenses/presentation/expense_form_screen.h"
#include "features/expenses/presentation/expense_history_screen.h"
#include "features/help/presentation/help_docs_screen.h"
#include "features/kitchen/presentation/kitchen_screen.h"
#include "features/map/presentation/map_picker_screen.h"
#include "features/orders/presentation/order_detail_screen.h"
#include "features/orders/presentation/order_form_screen.h"
#include "features/orders/presentation/orders_screen.h"
#include "features/orders/presentation/parcel_photo_screens.h"
#include "features/orders/presentation/shared_location_order_picker_screen.h"
#include "features/payments/presentation/bill_detail_screen.h"
#include "features/payments/presentation/widget_payment_sheets.h"
#include "features/pos/presentation/pos_screen.h"
#include "features/profile/presentation/profile_edit_screen.h"
#include "features/profile/presentation/profile_screen.h"
#include "features/reports/presentation/reports_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/settings/presentation/settings_tabs.h"
#include "features/splash/presentation/splash_screen.h"
#include "features/tables/presentation/table_detail_screen.h"
#include "features/tables/presentation/table_history_screen.h"
#include "features/tables/presentation/tables_screen.h"
#include "shared/router/app_router.h"
#include "shared/router/route_names.h"

#include <QHash>

#include <functional>

namespace dovrenta {

namespace {

using ScreenBuilder = std::function<QWidget*(ShellServices&, const RouteEntry&)>;

template <typename Screen> ScreenBuilder withEntry()
{
    return [](ShellServices& shell, const RouteEntry& entry) { return new Screen(shell, entry); };
}

template <typename Screen> ScreenBuilder withoutEntry()
{
    return [](ShellServices& shell, const RouteEntry&) { return new Screen(shell); };
}

QWidget* posScreen(ShellServices& shell, const RouteEntry& entry)
{
    ProviderContainer& container = shell.container();
    return new PosScreen(shell, entry, [&container](QPointer<QWidget> context) {
        return std::make_shared<WidgetPaymentSheets>(container, std::move(context));
    });
}

QWidget* ordersScreen(ShellServices& shell, const RouteEntry& entry)
{
    ProviderContainer& container = shell.container();
    return new OrdersScreen(shell, entry, [&container](QPointer<QWidget> context) {
        return std::make_shared<WidgetPaymentSheets>(container, std::move(context));
    });
}

// `screens` with one settings screen for each hosted settings tab.
QHash<QString, ScreenBuilder> withSettingsTabs(QHash<QString, ScreenBuilder> screens)
{
    for (const SettingsTabRow& tab : settingsTabRows()) {
        screens.insert(tab.routeName, withEntry<SettingsScreen>());
    }
    return screens;
}

const QHash<QString, ScreenBuilder>& builders()
{
    static const QHash<QString, ScreenBuilder> table = withSettingsTabs({
        { RouteNames::splash, withoutEntry<SplashScreen>() },
        { RouteNames::login, withoutEntry<LoginScreen>() },
        { RouteNames::otp, withEntry<OtpScreen>() },
        { RouteNames::help, withEntry<HelpDocsScreen>() },
        { RouteNames::adminDashboard, withEntry<AdminDashboardScreen>() },
        { RouteNames::deliveryDashboard, withEntry<DeliveryDashboardScreen>() },
        { RouteNames::adminProfile, withEntry<ProfileScreen>() },
        { RouteNames::deliveryProfile, withEntry<ProfileScreen>() },
        { RouteNames::adminProfileEdit, withEntry<ProfileEditScreen>() },
        { RouteNames::deliveryProfileEdit, withEntry<ProfileEditScreen>() },
        { RouteNames::catalogue, withEntry<CatalogueScreen>() },
        { RouteNames::deliveryCatalogue, withEntry<CatalogueScreen>() },
        { RouteNames::catalogueCategoryItems, withEntry<CatalogueCategoryItemsScreen>() },
        { RouteNames::deliveryCatalogueCategoryItems, withEntry<CatalogueCategoryItemsScreen>() },
        { RouteNames::catalogueCategoryCreate, withEntry<CatalogueCategoryFormScreen>() },
        { RouteNames::catalogueCategoryEdit, withEntry<CatalogueCategoryFormScreen>() },
        { RouteNames::catalogueItemCreate, withEntry<CatalogueItemFormScreen>() },
        { RouteNames::catalogueItemEdit, withEntry<CatalogueItemFormScreen>() },
        { RouteNames::pos, posScreen },
        { RouteNames::adminAllOrders, ordersScreen },
        { RouteNames::adminOrders, ordersScreen },
        { RouteNames::readyOrders, ordersScreen },
        { RouteNames::deliveryOrders, ordersScreen },
        { RouteNames::posBillDetails, withEntry<BillDetailScreen>() },
        { RouteNames::tables, withEntry<TablesScreen>() },
        { RouteNames::tableDetails, withEntry<TableDetailScreen>() },
        { RouteNames::tableHistory, withEntry<TableHistoryScreen>() },
        { RouteNames::adminOrderDetails, withEntry<OrderDetailScreen>() },
        { RouteNames::adminOrderEdit, withEntry<OrderFormScreen>() },
        { RouteNames::deliveryOrderDetails, withEntry<OrderDetailScreen>() },
        { RouteNames::deliveryOrderSelfAssign, withEntry<SelfAssignOrderScreen>() },
        { RouteNames::deliveryOrderStartPhoto, withEntry<StartDeliveryPhotoScreen>() },
        { RouteNames::agents, withEntry<AgentsScreen>() },
        { RouteNames::admins, withEntry<AgentsScreen>() },
        { RouteNames::receptionists, withEntry<AgentsScreen>() },
        { RouteNames::agentDetails, withEntry<AgentDetailScreen>() },
        { RouteNames::adminDetails, withEntry<AgentDetailScreen>() },
        { RouteNames::receptionistDetails, withEntry<AgentDetailScreen>() },
        { RouteNames::agentCreate, withEntry<AgentFormScreen>() },
        { RouteNames::adminCreate, withEntry<AgentFormScreen>() },
        { RouteNames::receptionistCreate, withEntry<AgentFormScreen>() },
        { RouteNames::agentEdit, withEntry<AgentFormScreen>() },
        { RouteNames::adminEdit, withEntry<AgentFormScreen>() },
        { RouteNames::receptionistEdit, withEntry<AgentFormScreen>() },
        { RouteNames::employees, withEntry<EmployeesScreen>() },
        { RouteNames::assignAgent, withEntry<AssignAgentScreen>() },
        { RouteNames::customers, withEntry<CustomersScreen>() },
        { RouteNames::deliveryCustomers, withEntry<CustomersScreen>() },
        { RouteNames::customerDetails, withEntry<CustomerDetailScreen>() },
        { RouteNames::deliveryCustomerDetails, withEntry<CustomerDetailScreen>() },
        { RouteNames::customerCreate, withEntry<CustomerFormScreen>() },
        { RouteNames::customerEdit, withEntry<CustomerFormScreen>() },
        { RouteNames::customerLocationCreate, withEntry<CustomerLocationFormScreen>() },
        { RouteNames::customerLocationEdit, withEntry<CustomerLocationFormScreen>() },
        { RouteNames::sharedLocationOrderPicker, withEntry<SharedLocationOrderPickerScreen>() },
        { RouteNames::adminMapPicker, withEntry<MapPickerScreen>() },
        { RouteNames::deliveryRoute, withEntry<DeliveryRouteScreen>() },
        { RouteNames::kitchen, withEntry<KitchenScreen>() },
        { RouteNames::adminExpenses, withEntry<ExpenseHistoryScreen>() },
        { RouteNames::expenses, withEntry<ExpenseHistoryScreen>() },
        { RouteNames::adminExpenseCreate, withEntry<ExpenseFormScreen>() },
        { RouteNames::expenseCreate, withEntry<ExpenseFormScreen>() },
        { RouteNames::reports, withEntry<ReportsScreen>() },
        { RouteNames::deliveryReports, withEntry<ReportsScreen>() },
    });
    return table;
}

} // namespace

QStringList featureScreenRouteNames()
{
    return builders().keys();
}

QWidget* buildFeatureScreen(ShellServices& shell, const RouteEntry& entry)
{
    const std::optional<QString> name = entry.routeName();
    if (!name) {
        return nullptr;
    }
    const auto builder = builders().constFind(*name);
    return builder == builders().cend() ? nullptr : (*builder)(shell, entry);
}

} // namespace dovrenta
