#include "route_rights.h"

#include "sandbox_reply.h"
#include "staff_routes.h"

#include <algorithm>
#include <initializer_list>

namespace dovrenta::sandbox {

namespace {

struct RightGroup {
    const char* method;
    std::initializer_list<const char*> paths;
    QStringList anyOf;
    bool ownerOnly = false;
};

std::vector<RouteRight> buildRights()
{
    const QStringList catalogue { "catalogue.manage" };
    const QStringList customers { "customers.manage" };
    const QStringList customerEditors { "customers.manage", "pos.access" };
    const QStringList pos { "pos.access" };
    const QStringList store { "settings.store.manage" };
    const QStringList layouts { "settings.layouts.manage" };
    const QStringList roles { "settings.roles.manage" };
    const QStringList printKot { "kitchen.print_kot" };
    const std::initializer_list<RightGroup> groups = {
        // Sign-in and the session itself.
        { "POST",
            { "/tenants/resolve", "/auth/phone-check", "/auth/otp/start", "/auth/otp/verify",
                "/auth/demo-login", "/auth/refresh", "/auth/logout", "/broadcasting/auth" },
            {} },
        // The member's own account.
        { "PATCH", { "/profile", "/payment-settings/me" }, {} },
        // Settings.
        { "PATCH", { "/store-config", "/payment-settings/store" }, store },
        { "POST", { "/store-config/invoice-logo" }, store },
        { "POST", { "/pos/dining-areas", "/pos/dining-tables" }, layouts },
        { "PATCH", { "/pos/dining-areas/{id}", "/pos/dining-tables/{id}" }, layouts },
        { "POST", { "/roles", "/roles/{slug}/permissions/reset" }, roles },
        { "PATCH", { "/roles/{slug}/permissions" }, roles },
        // The menu, its kitchens and where each category is prepared.
        { "POST",
            { "/catalog/categories", "/catalog/items", "/kitchens",
                "/catalog/categories/{id}/subcategories" },
            catalogue },
        { "PUT", { "/catalog/categories/{id}", "/catalog/items/{id}" }, catalogue },
        { "PATCH", { "/kitchens/{id}", "/catalog/categories/{id}", "/catalog/subcategories/{id}" },
            catalogue },
        // Staff.
        { "POST", { "/agents", "/admins", "/receptionists" }, { "employees.create" } },
        { "PUT", { "/agents/{id}", "/admins/{id}", "/receptionists/{id}" }, { "employees.update" } },
        { "DELETE", { "/agents/{id}", "/admins/{id}", "/receptionists/{id}" }, { "employees.delete" } },
        // Customers.
        { "POST", { "/customers", "/customers/{id}/locations" }, customerEditors },
        { "PUT", { "/customers/{id}", "/customer-locations/{id}" }, customerEditors },
        { "POST", { "/customer-locations/{id}/default" }, customers },
        { "DELETE", { "/customer-locations/{id}" }, customers },
        // Orders.
        { "POST", { "/orders" }, { "orders.create", "orders.create_dine_in" } },
        { "PUT", { "/orders/{id}" }, { "orders.update", "orders.update_dine_in" } },
        { "POST", { "/orders/start-run" }, { "orders.mark_delivered" } },
        { "POST", { "/orders/{id}/status" }, { "orders.change_status", "orders.mark_delivered" } },
        { "POST", { "/orders/{id}/assign" }, { "orders.assign_delivery" } },
        { "POST", { "/orders/{id}/self-assign" }, { "orders.self_assign_delivery" } },
        { "POST", { "/orders/{id}/delivered" }, { "orders.change_status", "orders.mark_delivered" } },
        { "POST", { "/orders/{id}/excess" }, { "orders.change_status" } },
        { "PATCH", { "/orders/{id}/delivery-location" },
            { "orders.update_delivery_location", "orders.update" } },
        { "POST", { "/orders/{id}/parcel-image" },
            { "orders.mark_delivered", "orders.self_assign_delivery", "orders.assign_delivery",
                "orders.change_status" } },
        // The point of sale.
        { "POST",
            { "/pos/shifts/open", "/pos/orders", "/pos/tables/{id}/lock", "/pos/tables/{id}/unlock",
                "/pos/drafts" },
            pos },
        { "PATCH", { "/pos/orders/{id}" }, pos },
        { "DELETE", { "/pos/drafts/{id}" }, pos },
        { "POST", { "/pos/orders/{id}/bill", "/orders/{id}/bill" }, { "pos.create_bill" } },
        { "POST", { "/pos/bills/{id}/discard" }, { "pos.discard_bill" } },
        { "POST", { "/pos/bills/{id}/settle" }, { "pos.settle_bill" } },
        { "PATCH", { "/pos/bill-payments/{id}" }, {}, true },
        { "DELETE", { "/pos/bill-payments/{id}" }, {}, true },
        { "POST", { "/pos/tables/{id}/status" },
            { "tables.change_status", "tables.mark_free", "tables.mark_cleaning" } },
        // The kitchen board.
        { "POST", { "/kitchen/kots/{id}/accept" }, { "kitchen.accept_kot", "kitchen.self_assign" } },
        { "POST", { "/kitchen/kots/{id}/ready" }, { "kitchen.mark_ready" } },
        { "POST", { "/kitchen/kots/{id}/serve" }, { "kitchen.handoff" } },
        { "POST", { "/kitchen/kots/{id}/printed", "/kitchen/kots/{id}/print-failed" }, printKot },
        { "POST", { "/kitchen/kots/{id}/assign" }, { "kitchen.assign_chef" } },
        { "POST", { "/kitchen/kots/{id}/items/{index}/prepared" }, { "kitchen.view", "kitchen.view_ready" } },
        // Expenses.
        { "POST", { "/expenses" }, { "expenses.create_own" } },
    };
    std::vector<RouteRight> rights;
    for (const RightGroup& group : groups) {
        for (const char* path : group.paths) {
            rights.push_back({ group.method, QStringLiteral("/api/v1") + QLatin1String(path), group.anyOf,
                group.ownerOnly });
        }
    }
    return rights;
}

} // namespace

const std::vector<RouteRight>& routeRights()
{
    static const std::vector<RouteRight> rights = buildRights();
    return rights;
}

const RouteRight* routeRightOf(const QByteArray& method, const QString& pattern)
{
    const std::vector<RouteRight>& rights = routeRights();
    const auto found = std::find_if(rights.begin(), rights.end(),
        [&](const RouteRight& right) { return right.method == method && right.pattern == pattern; });
    return found == rights.end() ? nullptr : &*found;
}

void guardRoutes(SandboxRouter& router, const SandboxSessions& sessions, MemberPermissions permissions)
{
    router.addGuard([&sessions, permissions = std::move(permissions)](const SandboxRequest& request,
                        const QByteArray& method, const QString& pattern) -> std::optional<SandboxReply> {
        const RouteRight* right = routeRightOf(method, pattern);
        if (right == nullptr || (right->anyOf.isEmpty() && !right->ownerOnly)) {
            return std::nullopt;
        }
        const SandboxCaller caller = sessions.callerOf(request);
        if (caller.tenant == nullptr || caller.staff == nullptr) {
            return std::nullopt;
        }
        const QSet<QString> held = permissions(*caller.tenant, *caller.staff);
        const bool allowed = right->ownerOnly ? isOwner(*caller.staff)
                                              : std::any_of(right->anyOf.cbegin(), right->anyOf.cend(),
                                                  [&held](const QString& key) { return held.contains(key); });
        if (allowed) {
            return std::nullopt;
        }
        return notPermittedReply();
    });
}

} // namespace dovrenta::sandbox
