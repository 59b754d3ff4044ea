/*
 * Sends requests straight to the routes of an in-process sandbox and checks that its refusals
 * match the permissions the application itself works with. A table of writes names the permissions
 * that allow each one; one test holds the table against the router's endpoints, and another runs
 * it for the nine sample roles. The expected answer comes from AppUser and the actual one from the
 * sandbox's store, so the two sides are worked out apart. A sandbox keeps its store across
 * sign-ins but sends with the tokens of the last one, so a test signs in before its first request.
 * The other tests cover who may change a role, the permissions in user records, the number of
 * print copies and refusals made inside a route.
 */
#include "features/auth/data/app_user.h"
#include "route_rights.h"
#include "sandbox_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace dovrenta;
using namespace dovrenta::sandbox;

namespace {

// Records of the sample restaurant that the writes below work on.
const QString kitchenId = QStringLiteral("8c2e9991-de52-46b2-b1a8-e75248572edd");
// Serves both as the target of the category writes and as the category_id in the item body, so the
// item cases need this category to exist as well.
const QString categoryId = QStringLiteral("bff834da-8dde-4f93-971f-28aa7decc134");
const QString itemId = QStringLiteral("f3bf0844-9d1f-46df-ad02-759cdc4dbc90");
const QString areaId = QStringLiteral("aef51d9b-ea82-4140-b7a1-e7060069712e");
const QString tableId = QStringLiteral("30d81521-8109-41f4-ad9d-1853bfa8c6cb");
const QString eatInOrderId = QStringLiteral("80a1a0ec-4a2b-4304-b84a-e1fb3a3e9bd1");
const QString deliveryOrderId = QStringLiteral("e83c0d7b-f087-4ca2-a33e-071a5b1997f9");
const QString agentId = QStringLiteral("9f598136-fd6c-4e6b-8d1e-9c21c0f98e77");
const QString receptionistId = QStringLiteral("b546b2a0-59e8-45a6-b68c-ffcddfaff1d2");
const QString adminId = QStringLiteral("b11c21ce-332a-4718-a0d2-f6d52b20b4e9");
// Lets a right be tested without touching a record. A role without the permission must still get
// 403 here, so the right has to be checked before the record is looked up; a role with it may get
// any other status, such as 404.
const QString missing = QStringLiteral("00000000-0000-0000-0000-000000000000");

// One write as the application sends it, with the permissions (any one)
// that the application's guard asks for before it offers the action.
struct RightCase {
    const char* method;
    // Kept with its placeholders because it is used in two ways: unexpanded, it is compared with
    // the router's own patterns; expanded by pathOf, it is the path that is sent.
    const char* pattern; // after "/api/v1"; "{id}" and "{slug}" become `id`, "{index}" 0
    // Stays empty where the pattern has no placeholder. For a "{slug}" pattern it holds the role's
    // slug, such as "waiter", and not a record id.
    QString id;
    Json body;
    // One match is enough: with "customers.manage" and "pos.access" listed, a role that holds just
    // "pos.access" is expected to get through.
    QStringList anyOf; // empty: every signed-in member
    // A member the rights let through gets 2xx; otherwise only "not refused" is
    // asked, since the target is missing or the body is not the point here.
    bool applies = true;
    // Roles that hold a permission but that the record's own rule refuses
    // (rank of the staff role; an order that is not theirs, which they do not
    // even see: 403 or 404).
    QStringList refusedByRecord = {};
    // Replaces anyOf instead of adding to it: when set, only the super admin role counts as
    // permitted. The two bill payment cases leave anyOf empty, which without this flag would mean
    // that everyone may do them.
    bool ownerOnly = false;
};

// The same body creates a member and updates one. The role has to suit the route it goes to, for
// example "delivery_agent" for /agents.
Json staffBody(const char* name, const char* mobile, const char* role)
{
    // Json::array makes the single role a one-element list, such as ["admin"], without relying on
    // how a lone value in braces would be read.
    return Json { { "name", name }, { "mobile_number", mobile }, { "is_active", true },
        { "roles", Json::array({ role }) } };
}

// The table is built on the first call and shared from then on, so the returned reference stays
// valid and both tests walk the same rows in the same order.
const std::vector<RightCase>& rightCases()
{
    // These lists and bodies only feed the static table below. They are built again on a later
    // call, but the table keeps what it was given the first time.
    const QStringList store { "settings.store.manage" };
    const QStringList layouts { "settings.layouts.manage" };
    const QStringList roles { "settings.roles.manage" };
    const QStringList catalogue { "catalogue.manage" };
    // Either permission is enough to add or edit a customer or a location. Deleting a location or
    // making it the default asks for "customers.manage" alone, so those rows spell out their own
    // list.
    const QStringList customerEditors { "customers.manage", "pos.access" };
    // Covers shifts, POS orders, table locks and drafts. Creating, discarding and settling a bill
    // each have a permission of their own, so "pos.access" by itself must not open them.
    const QStringList pos { "pos.access" };
    // Sent both to create an item and to replace the existing one, so it has to be complete enough
    // for either route to answer 2xx.
    const Json item { { "category_id", categoryId.toStdString() }, { "name", "Masala Dosa" },
        { "price", 120 }, { "food_type", "veg" },
        { "portions", Json::array({ Json { { "name", "Full" }, { "price", 120 } } }) } };
    // Creates a table "T9" and then renames the existing table to "T9" in the same area. Both rows
    // expect 2xx from a role with the right, so they count on two tables being able to share a
    // name.
    const Json table { { "name", "T9" }, { "seat_count", 4 }, { "dining_area_id", areaId.toStdString() } };
    // The order of the rows matters, because a role runs them one after another in one store. The
    // agent and the receptionist are updated before they are deleted; the other way round, the
    // updates would aim at deleted members and miss their 2xx. The waiter's changed permissions
    // are reset by the very next row. The admin delete uses the missing id, so it takes away none
    // of the admins.
    static const std::vector<RightCase> cases {
        { "PATCH", "/profile", {}, Json { { "name", "Renamed Member" } }, {}, false },
        { "PATCH", "/payment-settings/me", {}, Json::object(), {}, false },
        { "PATCH", "/store-config", {}, Json { { "store_name", "Ruchi" } }, store },
        { "POST", "/store-config/invoice-logo", {}, Json::object(), store, false },
        { "PATCH", "/payment-settings/store", {},
            Json { { "store_upi_id", "ruchi@upi" }, { "store_upi_payee_name", "Ruchi" } }, store },
        { "POST", "/pos/dining-areas", {}, Json { { "name", "Roof" } }, layouts },
        { "PATCH", "/pos/dining-areas/{id}", areaId, Json { { "name", "Hall" } }, layouts },
        { "POST", "/pos/dining-tables", {}, table, layouts },
        { "PATCH", "/pos/dining-tables/{id}", tableId, table, layouts },
        { "POST", "/roles", {}, Json { { "name", "Barista" } }, roles },
        { "PATCH", "/roles/{slug}/permissions", "waiter",
            Json { { "permissions", Json { { "reports.view", true } } } }, roles },
        { "POST", "/roles/{slug}/permissions/reset", "waiter", Json::object(), roles },
        { "POST", "/catalog/categories", {}, Json { { "name", "Soups" } }, catalogue },
        { "PUT", "/catalog/categories/{id}", categoryId, Json { { "name", "Starters" } }, catalogue },
        { "POST", "/catalog/items", {}, item, catalogue },
        { "PUT", "/catalog/items/{id}", itemId, item, catalogue },
        { "POST", "/kitchens", {}, Json { { "name", "Bar" }, { "print_copies", 2 } }, catalogue },
        { "PATCH", "/kitchens/{id}", kitchenId, Json { { "auto_print_kot", true }, { "print_copies", 3 } },
            catalogue },
        { "PATCH", "/catalog/categories/{id}", categoryId, Json { { "kitchen_id", kitchenId.toStdString() } },
            catalogue },
        { "POST", "/catalog/categories/{id}/subcategories", categoryId, Json { { "name", "Cold" } },
            catalogue },
        { "PATCH", "/catalog/subcategories/{id}", missing, Json { { "name", "Cold" } }, catalogue, false },
        { "POST", "/agents", {}, staffBody("New Agent", "9847555001", "delivery_agent"),
            { "employees.create" } },
        { "POST", "/receptionists", {}, staffBody("New Desk", "9847555002", "receptionist"),
            { "employees.create" } },
        { "POST", "/admins", {}, staffBody("New Admin", "9847555003", "admin"), { "employees.create" }, true,
            { "manager" } },
        { "PUT", "/agents/{id}", agentId, staffBody("Vishnu Das", "9847000009", "delivery_agent"),
            { "employees.update" } },
        { "PUT", "/receptionists/{id}", receptionistId,
            staffBody("Divya Pillai", "9847000004", "receptionist"), { "employees.update" } },
        { "PUT", "/admins/{id}", adminId, staffBody("Arjun Menon", "9847000002", "admin"),
            { "employees.update" }, true, { "manager" } },
        { "DELETE", "/agents/{id}", agentId, Json::object(), { "employees.delete" } },
        { "DELETE", "/receptionists/{id}", receptionistId, Json::object(), { "employees.delete" } },
        { "DELETE", "/admins/{id}", missing, Json::object(), { "employees.delete" }, false },
        { "POST", "/customers", {}, Json { { "name", "Asha" }, { "mobile_number", "9847666001" } },
            customerEditors, false },
        { "PUT", "/customers/{id}", missing, Json { { "name", "Asha" } }, customerEditors, false },
        { "POST", "/customers/{id}/locations", missing, Json::object(), customerEditors, false },
        { "PUT", "/customer-locations/{id}", missing, Json::object(), customerEditors, false },
        { "POST", "/customer-locations/{id}/default", missing, Json::object(), { "customers.manage" },
            false },
        { "DELETE", "/customer-locations/{id}", missing, Json::object(), { "customers.manage" }, false },
        { "POST", "/orders", {}, Json { { "order_type", "eat_in" } },
            { "orders.create", "orders.create_dine_in" }, false },
        { "PUT", "/orders/{id}", eatInOrderId, Json::object(), { "orders.update", "orders.update_dine_in" },
            false },
        { "POST", "/orders/start-run", {}, Json::object(), { "orders.mark_delivered" } },
        { "POST", "/orders/{id}/status", eatInOrderId, Json { { "status", "ready" } },
            { "orders.change_status", "orders.mark_delivered" }, false, { "delivery_agent" } },
        { "POST", "/orders/{id}/assign", deliveryOrderId, Json { { "agent_id", agentId.toStdString() } },
            { "orders.assign_delivery" }, false },
        { "POST", "/orders/{id}/self-assign", deliveryOrderId, Json::object(),
            { "orders.self_assign_delivery" }, false },
        { "POST", "/orders/{id}/delivered", deliveryOrderId, Json::object(),
            { "orders.change_status", "orders.mark_delivered" }, false, { "delivery_agent" } },
        { "POST", "/orders/{id}/excess", deliveryOrderId, Json::object(), { "orders.change_status" }, false },
        { "PATCH", "/orders/{id}/delivery-location", missing, Json::object(),
            { "orders.update_delivery_location", "orders.update" }, false },
        { "POST", "/orders/{id}/parcel-image", missing, Json::object(),
            { "orders.mark_delivered", "orders.self_assign_delivery", "orders.assign_delivery",
                "orders.change_status" },
            false },
        { "POST", "/pos/shifts/open", {}, Json { { "opening_cash", 0 } }, pos },
        { "POST", "/pos/orders", {}, Json::object(), pos, false },
        { "PATCH", "/pos/orders/{id}", missing, Json::object(), pos, false },
        { "POST", "/pos/orders/{id}/bill", missing, Json::object(), { "pos.create_bill" }, false },
        { "POST", "/orders/{id}/bill", missing, Json::object(), { "pos.create_bill" }, false },
        { "POST", "/pos/bills/{id}/discard", missing, Json::object(), { "pos.discard_bill" }, false },
        { "POST", "/pos/bills/{id}/settle", missing, Json::object(), { "pos.settle_bill" }, false },
        { "PATCH", "/pos/bill-payments/{id}", missing, Json::object(), {}, false, {}, true },
        { "DELETE", "/pos/bill-payments/{id}", missing, Json::object(), {}, false, {}, true },
        { "POST", "/pos/tables/{id}/status", tableId, Json { { "status", "needs_cleaning" } },
            { "tables.change_status", "tables.mark_free", "tables.mark_cleaning" } },
        { "POST", "/pos/tables/{id}/lock", tableId, Json::object(), pos, false },
        { "POST", "/pos/tables/{id}/unlock", tableId, Json::object(), pos, false },
        { "POST", "/pos/drafts", {}, Json::object(), pos, false },
        { "DELETE", "/pos/drafts/{id}", missing, Json::object(), pos, false },
        { "POST", "/kitchen/kots/{id}/accept", missing, Json::object(),
            { "kitchen.accept_kot", "kitchen.self_assign" }, false },
        { "POST", "/kitchen/kots/{id}/ready", missing, Json::object(), { "kitchen.mark_ready" }, false },
        { "POST", "/kitchen/kots/{id}/serve", missing, Json::object(), { "kitchen.handoff" }, false },
        { "POST", "/kitchen/kots/{id}/printed", missing, Json::object(), { "kitchen.print_kot" }, false },
        { "POST", "/kitchen/kots/{id}/print-failed", missing, Json::object(), { "kitchen.print_kot" },
            false },
        { "POST", "/kitchen/kots/{id}/assign", missing, Json::object(), { "kitchen.assign_chef" }, false },
        { "POST", "/kitchen/kots/{id}/items/{index}/prepared", missing, Json::object(),
            { "kitchen.view", "kitchen.view_ready" }, false },
        { "POST", "/expenses", {}, Json::object(), { "expenses.create_own" }, false },
    };
    return cases;
}

// The writes that come before a session or end it: checked by the sign-in tests.
const std::set<std::pair<QByteArray, QString>> sessionWrites {
    { "POST", "/api/v1/tenants/resolve" },
    { "POST", "/api/v1/auth/phone-check" },
    { "POST", "/api/v1/auth/otp/start" },
    { "POST", "/api/v1/auth/otp/verify" },
    { "POST", "/api/v1/auth/demo-login" },
    { "POST", "/api/v1/auth/refresh" },
    { "POST", "/api/v1/auth/logout" },
    { "POST", "/api/v1/broadcasting/auth" },
};

// Made once for the whole test run and shared, since the role sweep alone builds nine sandboxes
// and none of the checks depends on the certificates differing.
const SandboxCertificates& certificates()
{
    static const SandboxCertificates made = SandboxCertificates::generate();
    return made;
}

// A sandbox of the sample restaurant, not listening: requests go straight to its routes.
class RightsSandbox {
public:
    // Starts from the built-in store, so what one sandbox creates, changes or deletes is not there
    // in the next.
    RightsSandbox()
        : service_(SandboxStore::builtIn(), certificates())
    { }

    // Gives the first tenant of the store by reference, so the staff read here is the same data
    // that the routes work on.
    SandboxTenant& restaurant() { return service_.store().tenants().front(); }

    // Signs the first member holding `role` in; the member's permissions as the application reads them.
    AppUser signIn(const QString& role)
    {
        for (const SandboxStaffMember& member : restaurant().staff) {
            if (member.role == role) {
                // A request carries two tokens, one for the restaurant and one for the member's
                // session. Both are taken anew at each sign-in and replace the earlier ones, so
                // later requests go out as the new member.
                tenantToken_ = service_.sessions().grantTenant(restaurant()).token.toUtf8();
                const auto tokens = service_.sessions().openSession(restaurant(), member);
                bearer_ = tokens.accessToken.toUtf8();
                refreshToken = tokens.refreshToken;
                mobileNumber = member.mobileNumber;
                // Only the id and the role are passed on. With no permission list in the record,
                // AppUser falls back on the role's defaults, which keeps the expectation
                // independent of what the sandbox has stored. It also means that this user does
                // not show role changes made earlier in the same sandbox.
                return AppUser::fromJson(
                    Json { { "id", member.id.toStdString() }, { "role", role.toStdString() } });
            }
        }
        // Reached when the sample staff has nobody in that role. Throwing fails the test at once,
        // where going on would send requests with the previous member's tokens, or with none.
        throw std::logic_error("No member holds the role.");
    }

    // Takes the path after the API root. The tokens go along even to routes that come before a
    // session. New tokens in a reply are not picked up, so after a renewal the caller has to sign
    // in again before sending more.
    SandboxReply send(const QByteArray& method, const QString& path, const Json& body)
    {
        SandboxRequest request;
        request.method = method;
        request.path = SandboxService::apiRoot() + path;
        request.headers = { { "X-Tenant-Token", tenantToken_ }, { "Authorization", "Bearer " + bearer_ },
            { "Content-Type", "application/json" } };
        request.body = QByteArray::fromStdString(body.dump());
        return service_.router().dispatch(request);
    }

    SandboxRouter& router() { return service_.router(); }

    // Of the member signed in last.
    QString refreshToken;
    // Needed by the phone check, which finds the member by number and not by session.
    QString mobileNumber;

private:
    SandboxService service_;
    QByteArray tenantToken_;
    QByteArray bearer_;
};

// Fills in the placeholders, so "/kitchen/kots/{id}/items/{index}/prepared" ends in
// "/items/0/prepared" with the case's id in the middle. A pattern without placeholders comes back
// unchanged, which is why an empty id does no harm there.
QString pathOf(const RightCase& write)
{
    QString path = QString::fromLatin1(write.pattern);
    path.replace(QStringLiteral("{id}"), write.id);
    path.replace(QStringLiteral("{slug}"), write.id);
    path.replace(QStringLiteral("{index}"), QStringLiteral("0"));
    return path;
}

// Each of these needs at least one member in the sample staff, or signIn throws and ends the
// sweep.
const QStringList sampleRoles { QStringLiteral("super_admin"), QStringLiteral("admin"),
    QStringLiteral("manager"), QStringLiteral("receptionist"), QStringLiteral("waiter"),
    QStringLiteral("table_runner"), QStringLiteral("chef"), QStringLiteral("delivery_agent"),
    QStringLiteral("cleaner") };

} // namespace

// Walks the router's endpoints and looks each write up, so a newly added write route fails here
// until it has both a right and a case.
TEST(SandboxRouteRightsTest, EveryWriteRouteIsInTheRightsTableAndInTheCasesBelow)
{
    RightsSandbox sandbox;
    std::set<std::pair<QByteArray, QString>> tried;
    for (const RightCase& write : rightCases()) {
        // Keys are the method and the full unexpanded pattern, for example "PUT" with
        // "/orders/{id}" after the API root. A placeholder spelled differently from the router's
        // would not match.
        tried.insert({ write.method, SandboxService::apiRoot() + QLatin1String(write.pattern) });
    }
    for (const SandboxRouter::Endpoint& endpoint : sandbox.router().endpoints()) {
        if (endpoint.method == "GET") {
            continue;
        }
        const std::pair<QByteArray, QString> key { endpoint.method, endpoint.pattern };
        const std::string name = endpoint.method.toStdString() + ' ' + endpoint.pattern.toStdString();
        // Asked of the session writes as well: only the second check lets them off having a case.
        // Neither check stops the loop, so one run names all the routes that are not covered.
        EXPECT_NE(routeRightOf(endpoint.method, endpoint.pattern), nullptr) << name;
        EXPECT_TRUE(tried.contains(key) || sessionWrites.contains(key)) << name;
    }
}

// Every sample role signs in to a sandbox of its own and tries every write:
// refused with 403 (and signed in still) exactly when the role lacks every
// permission the application asks for the same action.
TEST(SandboxRouteRightsTest, EveryRoleIsRefusedExactlyTheWritesItHoldsNoPermissionFor)
{
    for (const QString& role : sampleRoles) {
        // A shared store would spoil the later runs: the super admin goes first and deletes the
        // agent, and the admin's update of that agent would then have nothing to work on.
        RightsSandbox sandbox;
        // Read once, before the writes. That holds for the whole sweep because the only role whose
        // permissions the table changes is the waiter's, and the row after it resets them.
        const AppUser user = sandbox.signIn(role);
        for (const RightCase& write : rightCases()) {
            // Three ways to be permitted, in this order: the owner flag decides alone if set, then
            // an empty list lets everyone in, and otherwise one held permission is enough.
            const bool permitted = write.ownerOnly
                ? user.hasRole(AppRole::superAdmin)
                : write.anyOf.isEmpty() || user.hasAnyPermission(write.anyOf);
            const SandboxReply reply = sandbox.send(write.method, pathOf(write), write.body);
            const std::string what = role.toStdString() + ' ' + write.method + ' ' + write.pattern + ": "
                + std::to_string(reply.status) + ' ' + reply.body.left(200).toStdString();
            // The permission is judged before the record's own rule. A manager who lacked
            // "employees.update" would have to get a plain 403 with code 200 for an admin's
            // record; one who holds it lands in the next branch, where 404 is accepted too.
            if (!permitted) {
                EXPECT_EQ(reply.status, 403) << what;
                // Refused as a request; codes 210 and 211 would sign the member out.
                EXPECT_EQ(Json::parse(reply.body.toStdString()).value("code", 0), 200) << what;
            } else if (write.refusedByRecord.contains(role)) {
                EXPECT_TRUE(reply.status == 403 || reply.status == 404) << what;
            } else if (write.applies) {
                EXPECT_TRUE(reply.status >= 200 && reply.status < 300) << what;
            } else {
                // A 404 for a missing record or a 422 for an empty body is fine here. Only 403
                // would mean that the right was refused to a role that holds it.
                EXPECT_NE(reply.status, 403) << what;
            }
        }
    }
}

// Runs its attempts in order against one store, where the later ones build on the earlier ones,
// and then checks that the owner's own right came through.
TEST(SandboxRouteRightsTest, RolePermissionsChangeOnlyByThoseWhoMayGrantTheRoleAndTheOwnerKeepsManagingRoles)
{
    RightsSandbox sandbox;
    // A change names only the permissions it touches: false takes one away and true gives it,
    // while the others stay as they were.
    const Json stripRoles { { "permissions", Json { { "settings.roles.manage", false } } } };
    const Json viewReports { { "permissions", Json { { "reports.view", true } } } };
    struct Attempt {
        const char* role;
        const char* method;
        const char* path;
        Json body;
        int status;
    };
    // The sixth attempt gives the manager the right to manage roles, and the four after it depend
    // on that. Without it the last two would be refused with 403 instead of answering 200. A 403
    // says that this member may not change that role; the 422 says that the owner may, but not in
    // this way.
    const Attempt attempts[] = {
        // An admin may not strip the owner, nor put the owner's role back to its defaults.
        { "admin", "PATCH", "/roles/super_admin/permissions", stripRoles, 403 },
        { "admin", "POST", "/roles/super_admin/permissions/reset", Json::object(), 403 },
        // Roles an admin may grant stay the admin's to change.
        { "admin", "PATCH", "/roles/manager/permissions", viewReports, 200 },
        // The owner never takes the right away from the owner's own role.
        { "super_admin", "PATCH", "/roles/super_admin/permissions", stripRoles, 422 },
        { "super_admin", "PATCH", "/roles/super_admin/permissions", viewReports, 200 },
        // A manager given the right changes the roles below a manager only.
        { "super_admin", "PATCH", "/roles/manager/permissions",
            Json { { "permissions", Json { { "settings.roles.manage", true } } } }, 200 },
        { "manager", "PATCH", "/roles/admin/permissions", stripRoles, 403 },
        { "manager", "PATCH", "/roles/manager/permissions", stripRoles, 403 },
        { "manager", "PATCH", "/roles/waiter/permissions", viewReports, 200 },
        { "manager", "POST", "/roles/waiter/permissions/reset", Json::object(), 200 },
    };
    for (const Attempt& attempt : attempts) {
        // Signs in again for each attempt, even when the role is the same as before, so the tokens
        // always belong to the role in the row. Changes to roles stay in the store.
        sandbox.signIn(QString::fromLatin1(attempt.role));
        const SandboxReply reply
            = sandbox.send(attempt.method, QString::fromLatin1(attempt.path), attempt.body);
        EXPECT_EQ(reply.status, attempt.status) << attempt.role << ' ' << attempt.method << ' '
                                                << attempt.path << ' ' << reply.body.toStdString();
    }
    // The owner still manages roles.
    sandbox.signIn(QStringLiteral("super_admin"));
    // Works only if the owner still holds the right after the refused attempt to strip it. It also
    // puts the manager's role back to its defaults.
    EXPECT_EQ(
        sandbox.send("POST", QStringLiteral("/roles/manager/permissions/reset"), Json::object()).status, 200);
    const SandboxReply roles = sandbox.send("GET", QStringLiteral("/roles"), Json::object());
    ASSERT_EQ(roles.status, 200);
    // Copied out of the parsed reply, which is gone at the end of this statement. The owner's role
    // is expected first in the list, and the slug check below guards that position.
    const Json owner = Json::parse(roles.body.toStdString())["data"]["roles"][0];
    ASSERT_EQ(owner["slug"], "super_admin");
    const Json& effective = owner["effective_permissions"];
    // The permissions are a JSON array of strings, so the name is wrapped in Json to be compared
    // with its elements.
    EXPECT_NE(std::find(effective.begin(), effective.end(), Json("settings.roles.manage")), effective.end());
}

// The user record of the sign-in's phone check, of a session's renewal and of
// a profile edit: its permissions, as a set.
TEST(SandboxRouteRightsTest, EveryUserRecordCarriesThePermissionsTheRestaurantGaveTheMember)
{
    RightsSandbox sandbox;
    // A null userKey means that the reply's data is the user record itself; the renewal puts the
    // record one level deeper, under "user".
    const auto permissionsOf = [](const SandboxReply& reply, const char* userKey) {
        // Not const on purpose: looking up an absent key then gives null, which the check below
        // reports, whereas on a const object it would be undefined behaviour.
        Json data = Json::parse(reply.body.toStdString())["data"];
        const Json user = userKey != nullptr && data.is_object() ? data[userKey] : data;
        std::set<std::string> held;
        if (!user.is_object() || !user.contains("permissions")) {
            // The lambda returns a value, so a fatal assertion cannot be used in it. The failure
            // is recorded here and an empty set goes back to the caller.
            ADD_FAILURE() << reply.body.toStdString();
            return held;
        }
        for (const Json& key : user["permissions"]) {
            held.insert(key.get<std::string>());
        }
        return held;
    };
    // Signs the role in and collects its three user records. The sign-in at the start makes it
    // usable a second time, after the first round has ended its session and the owner has signed
    // in.
    const auto records = [&](const QString& role) {
        sandbox.signIn(role);
        const std::string mobile = sandbox.mobileNumber.toStdString();
        std::vector<std::set<std::string>> found;
        found.push_back(permissionsOf(
            sandbox.send("POST", QStringLiteral("/auth/phone-check"), Json { { "mobile_number", mobile } }),
            nullptr));
        found.push_back(permissionsOf(sandbox.send("PATCH", QStringLiteral("/profile"),
                                          Json { { "name", "Lakshmi" }, { "mobile_number", mobile } }),
            nullptr));
        // Last: the renewal ends the session that the requests above went in.
        found.push_back(permissionsOf(sandbox.send("POST", QStringLiteral("/auth/refresh"),
                                          Json { { "refresh_token", sandbox.refreshToken.toStdString() } }),
            "user"));
        return found;
    };
    const auto asSet = [](const QStringList& keys) {
        std::set<std::string> held;
        for (const QString& key : keys) {
            held.insert(key.toStdString());
        }
        return held;
    };
    // Before any change: the role's defaults, as the application knows them.
    const std::set<std::string> defaults
        = asSet(AppUser::fromJson(Json { { "role", "receptionist" } }).effectivePermissions());
    for (const auto& held : records(QStringLiteral("receptionist"))) {
        EXPECT_EQ(held, defaults);
    }
    // The owner takes the POS and the shift report and gives the reports.
    sandbox.signIn(QStringLiteral("super_admin"));
    const SandboxReply changed = sandbox.send("PATCH", QStringLiteral("/roles/receptionist/permissions"),
        Json { { "permissions",
            Json { { "pos.access", false }, { "reports.view_shift", false }, { "reports.view", true } } } });
    // Stops the test if the change was not accepted, since the comparisons below would then fail
    // for the wrong reason.
    ASSERT_EQ(changed.status, 200) << changed.body.toStdString();
    // Starts from the defaults and applies the same three changes by hand, so the check also
    // catches a change that disturbs a permission it did not name.
    std::set<std::string> expected = defaults;
    expected.erase("pos.access");
    expected.erase("reports.view_shift");
    expected.insert("reports.view");
    for (const auto& held : records(QStringLiteral("receptionist"))) {
        EXPECT_EQ(held, expected);
    }
}

TEST(SandboxRouteRightsTest, KitchensPrintOneToTenCopies)
{
    RightsSandbox sandbox;
    sandbox.signIn(QStringLiteral("admin"));
    // Only whole numbers from 1 to 10 pass. The text "3" and the number 2.5 lie within the range
    // but are still refused for their type, and so is an explicit null. The two accepted values
    // come first, with 10 as the last of them, which the check at the end relies on.
    const struct {
        Json copies;
        int status;
    } cases[] = { { 1, 200 }, { 10, 200 }, { 0, 422 }, { 11, 422 }, { -3, 422 }, { "3", 422 }, { 2.5, 422 },
        { nullptr, 422 } };
    for (const auto& each : cases) {
        const Json change { { "print_copies", each.copies } };
        EXPECT_EQ(sandbox.send("PATCH", QStringLiteral("/kitchens/") + kitchenId, change).status, each.status)
            << each.copies.dump();
        // The same limits have to hold when a kitchen is created. The name is repeated, and the
        // first two rounds expect both kitchens called "Bar" to be accepted.
        const Json created { { "name", "Bar" }, { "print_copies", each.copies } };
        EXPECT_EQ(sandbox.send("POST", QStringLiteral("/kitchens"), created).status, each.status)
            << each.copies.dump();
    }
    const SandboxReply kitchens = sandbox.send("GET", QStringLiteral("/kitchens"), Json::object());
    const Json stored = Json::parse(kitchens.body.toStdString())["data"][0];
    // The patched kitchen is expected first in the list. Its last accepted value was 10, so a
    // refused value such as 11 or 0 that had been stored all the same would show here.
    EXPECT_EQ(stored["print_copies"], 10);
}

// An expense for another member and the admin's dashboard are refused by the
// routes themselves, as a request too: the member stays signed in.
TEST(SandboxRouteRightsTest, ARoutesOwnRefusalKeepsTheMemberSignedIn)
{
    RightsSandbox sandbox;
    sandbox.signIn(QStringLiteral("delivery_agent"));
    const auto manager = std::find_if(sandbox.restaurant().staff.cbegin(), sandbox.restaurant().staff.cend(),
        [](const SandboxStaffMember& member) { return member.role == u"manager"; });
    // Has to stop the test, because the manager's id is read through this iterator just below.
    ASSERT_NE(manager, sandbox.restaurant().staff.cend());
    const struct {
        const char* method;
        const char* path;
        Json body;
    } refused[] = {
        { "POST", "/expenses",
            Json { { "agent_id", manager->id.toStdString() }, { "expense_type", "petrol" }, { "amount", 50 },
                { "expense_date", "2026-01-15T06:00:00.000Z" } } },
        { "GET", "/dashboard/admin", Json::object() },
    };
    for (const auto& [method, path, body] : refused) {
        const SandboxReply reply = sandbox.send(method, QString::fromLatin1(path), body);
        EXPECT_EQ(reply.status, 403) << path;
        // A missing code reads as 0 and fails too. Both requests go out in one session, so the
        // second refusal carrying code 200 also shows that the first did not end it.
        EXPECT_EQ(Json::parse(reply.body.toStdString()).value("code", 0), 200) << path;
    }
}
