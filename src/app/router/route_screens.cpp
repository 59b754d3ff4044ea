/*
 * Chooses and builds the widget for the entry the router is showing. Entries that failed to
 * resolve lead to a page that repeats the location, entries with a feature screen get that screen,
 * and the rest get a page in the frame carrying only a title. Titles come from a table keyed by
 * route name, with the name itself as the fallback, so a route missing from it still gets a page.
 * Each call builds a new widget without a parent, which the caller must take over.
 */
#include "app/router/route_screens.h"

#include "app/shell_services.h"
#include "app/theme/theme_style.h"
#include "core/localization/app_localization_providers.h"
#include "shared/widgets/app_page.h"
#include "shared/widgets/empty_state.h"

#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

// The keys are plain literals that have to match the names in the route table letter for letter.
// The compiler cannot check this; a misspelt key merely makes the page show its route name as the
// title.
const QHash<QString, QString>& titles()
{
    // Initialising the static from a lambda allows the hash to be filled step by step and still be
    // const. This happens on the first call only.
    static const QHash<QString, QString> table = [] {
        const std::pair<const char*, const char*> rows[] = {
            {"splash", "Dovrenta"},
            {"login", "Sign in"},
            {"otp", "Verify OTP"},
            {"adminDashboard", "Admin Dashboard"},
            {"adminOrders", "Deliveries"},
            {"adminAllOrders", "Orders"},
            {"tables", "Tables"},
            {"tableDetails", "Table Details"},
            {"tableHistory", "Table History"},
            {"pos", "POS Billing"},
            {"posBillDetails", "Bill Details"},
            {"kitchen", "Kitchen"},
            {"readyOrders", "Ready Orders"},
            {"assignAgent", "Assign Agent"},
            {"adminMapPicker", "Pick Location"},
            {"adminOrderDetails", "Order Details"},
            {"adminOrderEdit", "Edit Order"},
            {"agents", "Delivery Agents"},
            {"employees", "Employees"},
            {"agentCreate", "New Agent"},
            {"agentDetails", "Agent Details"},
            {"agentEdit", "Edit Agent"},
            {"admins", "Admins"},
            {"adminCreate", "New Admin"},
            {"adminDetails", "Admin Details"},
            {"adminEdit", "Edit Admin"},
            {"receptionists", "Receptionists"},
            {"receptionistCreate", "New Receptionist"},
            {"receptionistDetails", "Receptionist Details"},
            {"receptionistEdit", "Edit Receptionist"},
            {"customers", "Customers"},
            {"customerCreate", "New Customer"},
            {"customerDetails", "Customer Details"},
            {"customerEdit", "Edit Customer"},
            {"customerLocationCreate", "New Location"},
            {"customerLocationEdit", "Edit Location"},
            {"reports", "Reports"},
            {"catalogue", "Catalogue"},
            {"catalogueCategoryItems", "Category Items"},
            {"catalogueCategoryCreate", "New Category"},
            {"catalogueCategoryEdit", "Edit Category"},
            {"catalogueItemCreate", "New Item"},
            {"catalogueItemEdit", "Edit Item"},
            {"adminExpenses", "Expense History"},
            {"adminExpenseCreate", "Add Expense"},
            {"settingsPreferences", "Settings"},
            {"settingsStore", "Settings"},
            {"settingsInvoices", "Settings"},
            {"settingsUpi", "Settings"},
            {"settingsPrinting", "Settings"},
            {"settingsLayouts", "Settings"},
            {"settingsRoles", "Settings"},
            {"settingsCategories", "Settings"},
            {"settingsKitchens", "Settings"},
            {"help", "Help Docs"},
            {"adminProfile", "Profile"},
            {"adminProfileEdit", "Edit Profile"},
            {"deliveryDashboard", "Agent Dashboard"},
            {"deliveryOrders", "Orders"},
            {"deliveryRoute", "Delivery Route"},
            {"deliveryCustomers", "Customers"},
            {"deliveryCustomerDetails", "Customer Details"},
            {"deliveryCatalogue", "Catalogue"},
            {"deliveryCatalogueCategoryItems", "Category Items"},
            {"deliveryReports", "Reports"},
            {"sharedLocationOrderPicker", "Update Order Location"},
            {"deliveryOrderDetails", "Order Details"},
            {"deliveryOrderSelfAssign", "Assign to Me"},
            {"deliveryOrderStartPhoto", "Start Delivery"},
            {"expenseCreate", "Add Expense"},
            {"expenses", "Expense History"},
            {"deliveryProfile", "Menu"},
            {"deliveryProfileEdit", "Edit Profile"},
        };
        QHash<QString, QString> result;
        for (const auto& [route, title] : rows) {
            // Both texts are converted from Latin-1 here, so the rows must keep to that character
            // set. A repeated route name would overwrite the earlier title without notice.
            result.insert(QString::fromLatin1(route), QString::fromLatin1(title));
        }
        return result;
    }();
    return table;
}

// The router's page for a location that no route opens.
QWidget* errorPage(ShellServices& shell, const RouteEntry& entry)
{
    // The translations serve the EmptyState widget; the two messages passed along with them are
    // fixed English text.
    const AppTranslations texts = shell.container().read(activeTranslationsProvider);
    auto* page = new QWidget;
    // The object names give style sheets and findChild() a fixed handle on the page and its label,
    // so renaming them can break code that looks them up.
    page->setObjectName(QStringLiteral("routerErrorPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    // Spare height is split between this stretch and the one below the label in the ratio one to
    // two, so with 90 pixels left over, 30 fall above and 60 below.
    column->addStretch(1);
    column->addWidget(new EmptyState(texts, QStringLiteral("Page not found"),
                                     QStringLiteral("There is no page at this address."), AppIcon::error));
    // This is the location at which resolving stopped. After redirects it can differ from the one
    // first asked for.
    auto* location = new QLabel(entry.location.toString());
    location->setObjectName(QStringLiteral("routerErrorLocation"));
    // Plain text keeps the label from guessing the format, so characters such as "<" in a location
    // appear as typed.
    location->setTextFormat(Qt::PlainText);
    location->setAlignment(Qt::AlignCenter);
    location->setWordWrap(true);
    setTextStyle(location, TextStyle::bodySmall, TextTone::variant);
    column->addWidget(location);
    column->addStretch(2);
    return page;
}

} // namespace

QString routeTitle(const QString& routeName)
{
    // The name is passed twice, as the key and as the default: "pos" gives "POS Billing", and a
    // name without a row gives itself.
    return titles().value(routeName, routeName);
}

QWidget* buildRouteScreen(ShellServices& shell, const RouteEntry& entry)
{
    // The router leaves the route null both when no pattern matches and when redirects exceed its
    // limit, so both cases end on the same page. Later lines rely on the pointer being set.
    if (entry.route == nullptr) {
        return errorPage(shell, entry);
    }
    // The feature's screen takes precedence over the titled page, so once a feature returns a
    // widget for a route, its title here is no longer used by this function.
    if (QWidget* screen = shell.featureScreen(entry)) {
        return screen;
    }
    // Screens still to come: a plain page in the frame with the route's title.
    return new AppPage(shell, entry, {.title = routeTitle(entry.route->name)});
}

} // namespace dovrenta
