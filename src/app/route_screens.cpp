/*
 * Turns a router entry into the widget to show for it and supplies the English page titles. An
 * entry without a route gets the error page; otherwise the shell is asked for a feature's own
 * screen, and where it gives none a titled page is built from the route's name. The titles sit in
 * one hash that is filled on first use and read both by the title lookup and by the list of titled
 * names. The widgets are created without a parent here, so the caller has to place or delete what
 * it receives.
 */
#include "app/route_screens.h"

#include "core/localization/app_localization_providers.h"
#include "shared/router/route_names.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/app_page.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/shell_services.h"

#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

// Maps a route name to its title. Routes that only redirect, such as settings, have no row,
// because an entry ends on the redirect's target and not on the redirect itself.
const QHash<QString, QString>& titles()
{
    // The lambda runs once, on the first call, and later calls return the same hash. Since the
    // static is const, references handed out stay valid and unchanged until the program ends.
    static const QHash<QString, QString> table = [] {
        const std::pair<QString, const char*> rows[] = {
            { RouteNames::splash, "Dovrenta" },
            { RouteNames::login, "Sign in" },
            { RouteNames::otp, "Verify OTP" },
            { RouteNames::adminDashboard, "Admin Dashboard" },
            { RouteNames::adminOrders, "Deliveries" },
            { RouteNames::adminAllOrders, "Orders" },
            { RouteNames::tables, "Tables" },
            { RouteNames::tableDetails, "Table Details" },
            { RouteNames::tableHistory, "Table History" },
            { RouteNames::pos, "POS Billing" },
            { RouteNames::posBillDetails, "Bill Details" },
            { RouteNames::kitchen, "Kitchen" },
            { RouteNames::readyOrders, "Ready Orders" },
            { RouteNames::assignAgent, "Assign Agent" },
            { RouteNames::adminMapPicker, "Pick Location" },
            { RouteNames::adminOrderDetails, "Order Details" },
            { RouteNames::adminOrderEdit, "Edit Order" },
            { RouteNames::agents, "Delivery Agents" },
            { RouteNames::employees, "Employees" },
            { RouteNames::agentCreate, "New Agent" },
            { RouteNames::agentDetails, "Agent Details" },
            { RouteNames::agentEdit, "Edit Agent" },
            { RouteNames::admins, "Admins" },
            { RouteNames::adminCreate, "New Admin" },
            { RouteNames::adminDetails, "Admin Details" },
            { RouteNames::adminEdit, "Edit Admin" },
            { RouteNames::receptionists, "Receptionists" },
            { RouteNames::receptionistCreate, "New Receptionist" },
            { RouteNames::receptionistDetails, "Receptionist Details" },
            { RouteNames::receptionistEdit, "Edit Receptionist" },
            { RouteNames::customers, "Customers" },
            { RouteNames::customerCreate, "New Customer" },
            { RouteNames::customerDetails, "Customer Details" },
            { RouteNames::customerEdit, "Edit Customer" },
            { RouteNames::customerLocationCreate, "New Location" },
            { RouteNames::customerLocationEdit, "Edit Location" },
            { RouteNames::reports, "Reports" },
            { RouteNames::catalogue, "Catalogue" },
            { RouteNames::catalogueCategoryItems, "Category Items" },
            { RouteNames::catalogueCategoryCreate, "New Category" },
            { RouteNames::catalogueCategoryEdit, "Edit Category" },
            { RouteNames::catalogueItemCreate, "New Item" },
            { RouteNames::catalogueItemEdit, "Edit Item" },
            { RouteNames::adminExpenses, "Expense History" },
            { RouteNames::adminExpenseCreate, "Add Expense" },
            { RouteNames::settingsPreferences, "Settings" },
            { RouteNames::settingsStore, "Settings" },
            { RouteNames::settingsInvoices, "Settings" },
            { RouteNames::settingsUpi, "Settings" },
            { RouteNames::settingsPrinting, "Settings" },
            { RouteNames::settingsLayouts, "Settings" },
            { RouteNames::settingsRoles, "Settings" },
            { RouteNames::settingsCategories, "Settings" },
            { RouteNames::settingsKitchens, "Settings" },
            { RouteNames::help, "Help Docs" },
            { RouteNames::adminProfile, "Profile" },
            { RouteNames::adminProfileEdit, "Edit Profile" },
            { RouteNames::deliveryDashboard, "Agent Dashboard" },
            { RouteNames::deliveryOrders, "Orders" },
            { RouteNames::deliveryRoute, "Delivery Route" },
            { RouteNames::deliveryCustomers, "Customers" },
            { RouteNames::deliveryCustomerDetails, "Customer Details" },
            { RouteNames::deliveryCatalogue, "Catalogue" },
            { RouteNames::deliveryCatalogueCategoryItems, "Category Items" },
            { RouteNames::deliveryReports, "Reports" },
            { RouteNames::sharedLocationOrderPicker, "Update Order Location" },
            { RouteNames::deliveryOrderDetails, "Order Details" },
            { RouteNames::deliveryOrderSelfAssign, "Assign to Me" },
            { RouteNames::deliveryOrderStartPhoto, "Start Delivery" },
            { RouteNames::expenseCreate, "Add Expense" },
            { RouteNames::expenses, "Expense History" },
            { RouteNames::deliveryProfile, "Menu" },
            { RouteNames::deliveryProfileEdit, "Edit Profile" },
        };
        // A hash keeps one value per key, so if a route were listed twice the later row would
        // silently win.
        QHash<QString, QString> result;
        for (const auto& [route, title] : rows) {
            // Titles are read as Latin-1, so a title with characters outside that set would come
            // out garbled and needs another conversion.
            result.insert(route, QString::fromLatin1(title));
        }
        return result;
    }();
    return table;
}

// The router's page for a location that no route opens.
QWidget* errorPage(ShellServices& shell, const RouteEntry& entry)
{
    // The texts are read once, while the page is built; nothing in this function updates the page
    // if the active translations change later.
    const AppTranslations texts = shell.container().read(activeTranslationsProvider);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("routerErrorPage"));
    // Giving the page to the layout's constructor installs the layout, and widgets added to it
    // become children of the page. Deleting the page therefore deletes them all.
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    // The stretches of 1 here and 2 at the end share the spare height one to two. With 300 pixels
    // to spare, 100 go above the content and 200 below, which places it a little above the middle.
    column->addStretch(1);
    column->addWidget(new EmptyState(texts, QStringLiteral("Page not found"),
        QStringLiteral("There is no page at this address."), AppIcon::error));
    auto* location = new QLabel(entry.location.toString());
    location->setObjectName(QStringLiteral("routerErrorLocation"));
    // The location is text from outside this function. With the label's default automatic format,
    // a location that looks like markup would be rendered as rich text instead of being shown
    // literally.
    location->setTextFormat(Qt::PlainText);
    location->setAlignment(Qt::AlignCenter);
    // Without wrapping, a long location would push up the minimum width of the whole page.
    location->setWordWrap(true);
    setTextStyle(location, TextStyle::bodySmall, TextTone::variant);
    column->addWidget(location);
    column->addStretch(2);
    return page;
}

} // namespace

QString routeTitle(const QString& routeName)
{
    // The second argument is the fallback, so an unknown name comes back unchanged: "settings" has
    // no row and yields "settings", while the row for the catalogue yields "Catalogue".
    return titles().value(routeName, routeName);
}

QStringList titledRouteNames()
{
    // The keys come in the hash's arbitrary order, not in the order of the rows, so a caller that
    // needs a stable order must sort them.
    return titles().keys();
}

QWidget* buildRouteScreen(ShellServices& shell, const RouteEntry& entry)
{
    // This test has to come first, because the last line reads the name through the route pointer,
    // which is null for a location that failed to resolve.
    if (entry.route == nullptr) {
        return errorPage(shell, entry);
    }
    // A null result is not an error here; it means that no feature builds this route, and control
    // falls through to the titled page.
    if (QWidget* screen = shell.featureScreen(entry)) {
        return screen;
    }
    // Screens still to come: a plain page in the frame with the route's title.
    return new AppPage(shell, entry, { .title = routeTitle(entry.route->name) });
}

} // namespace dovrenta
