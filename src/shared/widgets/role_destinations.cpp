/*
 * Works out which places a user can navigate to and which of them stands for the page being shown.
 * A role selects a candidate list, the user's permissions and an agent's own pages thin it out,
 * and the result goes whole to a sidebar or through packing into a short bar with a More entry.
 * Both selection functions send the page's route through the same highlight table, so a subpage
 * marks its parent destination. The lists and tables are built once on first use and only read
 * afterwards. Labels stay in English in the data and are translated when asked for.
 */
#include "shared/widgets/role_destinations.h"

#include "core/localization/app_translations.h"
#include "core/localization/translation_key.h"
#include "core/security/app_access.h"
#include "shared/router/route_names.h"

#include <QHash>

namespace dovrenta::RoleNavigation {

namespace {

// The label is also the source of the translation key in destinationLabel, so rewording it here
// changes the key that is looked up.
NavDestination destination(const QString& route, const char* label, AppIcon icon, bool emphasized = false)
{
    return { route, QString::fromLatin1(label), icon, emphasized };
}

const QList<NavDestination>& staffList()
{
    // Built at the first call, so it does not depend on the order in which globals of other source
    // files are initialised. The order of the entries is the order shown, and also the order in
    // which packing fills free slots.
    static const QList<NavDestination> list {
        destination(RouteNames::pos, "POS", AppIcon::pointOfSale, true),
        destination(RouteNames::kitchen, "Kitchen", AppIcon::kitchen),
        destination(RouteNames::tables, "Tables", AppIcon::tableRestaurant),
        destination(RouteNames::adminAllOrders, "Orders", AppIcon::receiptLong),
        destination(RouteNames::adminOrders, "Deliveries", AppIcon::deliveryTruck),
        destination(RouteNames::customers, "Customers", AppIcon::people),
        destination(RouteNames::catalogue, "Catalogue", AppIcon::restaurantMenu),
        destination(RouteNames::reports, "Reports", AppIcon::barChart),
    };
    return list;
}

const QList<NavDestination>& adminList()
{
    // Wraps the eight staff entries: Home and Employees before them, Expenses and Settings after,
    // twelve in all. A change to the staff list therefore reaches administrators too.
    static const QList<NavDestination> list = [] {
        QList<NavDestination> result { destination(RouteNames::adminDashboard, "Home", AppIcon::dashboard),
            destination(RouteNames::employees, "Employees", AppIcon::groups) };
        result += staffList();
        result += { destination(RouteNames::adminExpenses, "Expenses", AppIcon::wallet),
            destination(RouteNames::settings, "Settings", AppIcon::settings) };
        return result;
    }();
    return list;
}

const QList<NavDestination>& deliveryList()
{
    // Here Orders, Customers and Reports each occur twice, under different routes. The Customers
    // and Reports pairs are reduced by agentOwnPages; the two Orders entries may both stay.
    static const QList<NavDestination> list = [] {
        QList<NavDestination> result = staffList();
        result += { destination(RouteNames::adminExpenses, "Expenses", AppIcon::wallet),
            destination(RouteNames::deliveryDashboard, "Home", AppIcon::dashboard),
            destination(RouteNames::deliveryRoute, "Route", AppIcon::route),
            destination(RouteNames::deliveryOrders, "Orders", AppIcon::receiptLong, true),
            destination(RouteNames::deliveryCustomers, "Customers", AppIcon::people),
            destination(RouteNames::deliveryReports, "Reports", AppIcon::barChart),
            destination(RouteNames::deliveryProfile, "Menu", AppIcon::menu) };
        return result;
    }();
    return list;
}

const QHash<QString, QString>& highlightTable()
{
    // Written by destination for reading, then inverted so that each subpage points to its
    // destination: agentEdit gives employees. Lookup is a single step, so a target must itself be
    // a destination. A route listed in two groups would keep the later one.
    static const QHash<QString, QString> table = [] {
        const std::pair<QString, QStringList> groups[] = {
            { RouteNames::employees,
                { RouteNames::agents, RouteNames::admins, RouteNames::receptionists, RouteNames::agentCreate,
                    RouteNames::agentDetails, RouteNames::agentEdit, RouteNames::adminCreate,
                    RouteNames::adminDetails, RouteNames::adminEdit, RouteNames::receptionistCreate,
                    RouteNames::receptionistDetails, RouteNames::receptionistEdit } },
            { RouteNames::adminOrders,
                { RouteNames::adminOrderCreate, RouteNames::readyOrders, RouteNames::assignAgent,
                    RouteNames::adminMapPicker } },
            { RouteNames::customers,
                { RouteNames::customerCreate, RouteNames::customerDetails, RouteNames::customerEdit,
                    RouteNames::customerLocationCreate, RouteNames::customerLocationEdit } },
            { RouteNames::deliveryCustomers, { RouteNames::deliveryCustomerDetails } },
            { RouteNames::catalogue,
                { RouteNames::catalogueCategoryItems, RouteNames::catalogueCategoryCreate,
                    RouteNames::catalogueCategoryEdit, RouteNames::catalogueItemCreate,
                    RouteNames::catalogueItemEdit } },
            { RouteNames::adminExpenses, { RouteNames::adminExpenseCreate } },
            { RouteNames::settings,
                { RouteNames::settingsPreferences, RouteNames::settingsStore, RouteNames::settingsInvoices,
                    RouteNames::settingsUpi, RouteNames::settingsLayouts, RouteNames::settingsRoles } },
            { RouteNames::deliveryOrders,
                { RouteNames::deliveryOrderSelfAssign, RouteNames::deliveryOrderStartPhoto,
                    RouteNames::sharedLocationOrderPicker } },
        };
        QHash<QString, QString> result;
        for (const auto& [target, routes] : groups) {
            for (const QString& route : routes) {
                result.insert(route, target);
            }
        }
        return result;
    }();
    return table;
}

// A delivery agent's own page that shows the same screen as a page of the
// staff list: when the agent may open both, only the agent's own is listed.
const QHash<QString, QString>& agentOwnPages()
{
    // Key is the staff route, value the agent's route that replaces it.
    static const QHash<QString, QString> pages {
        { RouteNames::customers, RouteNames::deliveryCustomers },
        { RouteNames::reports, RouteNames::deliveryReports },
    };
    return pages;
}

// Entries are matched by route alone; label and icon play no part, which matters because labels
// repeat.
bool containsRoute(const QList<NavDestination>& list, const QString& routeName)
{
    return std::any_of(list.cbegin(), list.cend(),
        [&routeName](const NavDestination& entry) { return entry.routeName == routeName; });
}

qsizetype indexOfRoute(const QList<NavDestination>& list, const QString& routeName)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].routeName == routeName) {
            return i;
        }
    }
    return -1;
}

// The More entry is not counted, so a packed bar has five entries.
constexpr qsizetype barSlots = 4;
// Five destinations take as much room as four and More, so packing pays only from six on, when at
// least two move to the sheet.
constexpr qsizetype packingThreshold = 6;

} // namespace

// Roles without a case, such as chef or waiter, get the staff list, and their permissions narrow
// it later.
QList<NavDestination> candidates(AppRole role)
{
    switch (role) {
    case AppRole::superAdmin:
    case AppRole::admin:
        return adminList();
    case AppRole::deliveryAgent:
        return deliveryList();
    default:
        return staffList();
    }
}

QList<NavDestination> visibleDestinations(const AppUser& user)
{
    QList<NavDestination> visible;
    for (const NavDestination& entry : candidates(user.role)) {
        // A route with no listed permissions is open to everyone; otherwise one matching
        // permission is enough.
        const QStringList permissions = AppAccess::permissionsForRoute(entry.routeName);
        if (permissions.isEmpty() || user.hasAnyPermission(permissions)) {
            visible.append(entry);
        }
    }
    // The predicate must search the full permitted list, while removeIf shifts elements in the one
    // it edits, so it searches this copy. An agent allowed both customers and deliveryCustomers
    // loses the first; one allowed only customers keeps it.
    const QList<NavDestination> permitted = visible;
    visible.removeIf([&permitted](const NavDestination& entry) {
        const auto own = agentOwnPages().constFind(entry.routeName);
        return own != agentOwnPages().cend() && containsRoute(permitted, *own);
    });
    // Guarantees at least one entry, which the fallback index 0 in bottomSelectedIndex relies on.
    if (visible.isEmpty()) {
        const QString& profile = user.isBackOffice() ? RouteNames::adminProfile : RouteNames::deliveryProfile;
        visible.append(destination(profile, "Profile", AppIcon::person));
    }
    return visible;
}

QString highlightedRouteName(const QString& routeName)
{
    // A route outside the table stands for itself, so destinations need no entry of their own.
    return highlightTable().value(routeName, routeName);
}

PackedMobileDestinations packMobileDestinations(
    const QList<NavDestination>& visible, const QString& currentRouteName)
{
    if (visible.size() < packingThreshold) {
        return { visible, {} };
    }
    // Routes that claim a slot first, in this order. An administrator who may open everything gets
    // Home, Orders, POS and Deliveries, which fills the bar; Kitchen is then reached through More.
    static const QStringList priority { RouteNames::adminDashboard, RouteNames::deliveryDashboard,
        RouteNames::adminAllOrders, RouteNames::deliveryOrders, RouteNames::pos, RouteNames::adminOrders };
    const QString current = highlightedRouteName(currentRouteName);
    PackedMobileDestinations packed;
    const auto appendFirstWithRoute = [&](const QString& routeName) {
        const qsizetype index = indexOfRoute(visible, routeName);
        // Skips a route the user does not have, and does nothing once four slots are taken.
        if (index >= 0 && packed.primary.size() < barSlots) {
            packed.primary.append(visible[index]);
        }
    };
    for (const QString& routeName : priority) {
        appendFirstWithRoute(routeName);
    }
    // The current page takes a slot if one is left. With the full staff list the priorities fill
    // three, so on the reports page Reports becomes the fourth. The check prevents a second copy
    // of an entry already placed.
    if (!containsRoute(packed.primary, current)) {
        appendFirstWithRoute(current);
    }
    // Remaining slots go to the first unused destinations in list order.
    for (const NavDestination& entry : visible) {
        if (packed.primary.size() >= barSlots) {
            break;
        }
        if (!containsRoute(packed.primary, entry.routeName)) {
            packed.primary.append(entry);
        }
    }
    for (const NavDestination& entry : visible) {
        if (!containsRoute(packed.primary, entry.routeName)) {
            packed.overflow.append(entry);
        }
    }
    // Added last, because an earlier More would use up one of the four slots.
    packed.primary.append({ moreRouteName, QStringLiteral("More"), AppIcon::menu, false });
    return packed;
}

qsizetype bottomSelectedIndex(const PackedMobileDestinations& packed, const QString& currentRouteName)
{
    // The admins page is looked up as adminProfile here, before the table could turn it into
    // employees as it does for the sidebar.
    const QString key = highlightedRouteName(
        currentRouteName == RouteNames::admins ? RouteNames::adminProfile : currentRouteName);
    const qsizetype index = indexOfRoute(packed.primary, key);
    if (index >= 0) {
        return index;
    }
    // A page whose destination sits in the sheet selects More. An unpacked bar has no More, but
    // its overflow is empty, so this branch is not taken.
    if (containsRoute(packed.overflow, key)) {
        return indexOfRoute(packed.primary, moreRouteName);
    }
    // The bar falls back to its first entry, where the sidebar reports -1 instead.
    return 0;
}

qsizetype sidebarSelectedIndex(const QList<NavDestination>& visible, const QString& currentRouteName)
{
    return indexOfRoute(visible, highlightedRouteName(currentRouteName));
}

QString destinationLabel(const AppTranslations& texts, const NavDestination& destination)
{
    if (destination.routeName == moreRouteName) {
        return texts.t("nav.more", "More");
    }
    // Destinations with the same label, such as both Orders entries, share one translation.
    return texts.t(translationKeyFromLabel(QStringLiteral("nav"), destination.label), destination.label);
}

namespace {

// Both pointers refer to string literals, which live as long as the program, so the struct can be
// copied and returned freely.
struct RoleText {
    const char* key;
    const char* english;
};

// Leaving out a default lets the compiler warn about a role that has no case. The admin case and
// values outside the enum end at the final return.
RoleText roleText(AppRole role)
{
    switch (role) {
    case AppRole::superAdmin:
        return { "role.super_admin", "Owner" };
    case AppRole::admin:
        break;
    case AppRole::manager:
        return { "role.manager", "Manager" };
    case AppRole::receptionist:
        return { "role.receptionist", "Receptionist" };
    case AppRole::waiter:
        return { "role.waiter", "Waiter" };
    case AppRole::tableRunner:
        return { "role.table_runner", "Table Runner" };
    case AppRole::chef:
        return { "role.chef", "Chef" };
    case AppRole::deliveryAgent:
        return { "role.delivery_agent", "Delivery Agent" };
    case AppRole::cleaner:
        return { "role.cleaner", "Cleaner" };
    }
    return { "role.admin", "Admin" };
}

} // namespace

QString roleLabel(AppRole role)
{
    return QString::fromLatin1(roleText(role).english);
}

QString roleLabel(const AppTranslations& texts, AppRole role)
{
    const RoleText text = roleText(role);
    return texts.t(text.key, text.english);
}

} // namespace dovrenta::RoleNavigation
