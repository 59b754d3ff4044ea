/*
 * Runs the kitchen board: it lists tickets and chefs and moves tickets from "new" through
 * "preparing" and "ready" to "served". Tickets live inside the POS orders, so each action finds
 * the ticket there, edits it in place and answers a copy enriched with its order and kitchen. `on`
 * wraps each route with the sign-in and a board permission; `onTicket` builds on it with the
 * lookup, the status check, the time stamp and the announcement, which leaves each action only its
 * own fields to write.
 */
#include "kitchen_routes.h"

#include "core/utils/clock.h"
#include "realtime_routes.h"
#include "staff_routes.h"

namespace dovrenta::sandbox {

namespace {

// Either of these two opens the board's routes; `on` refuses a member who holds neither.
const QString viewKitchen = QStringLiteral("kitchen.view");
const QString viewReady = QStringLiteral("kitchen.view_ready");

// What a kitchen endpoint works on.
struct KitchenCall {
    // The references are valid only while the request is handled, so a handler must not keep the
    // call.
    const SandboxTenant& tenant;
    const SandboxStaffMember& staff;
    TenantPos& pos;
    const SandboxRequest& request;
    const RouteParams& params;
    QSet<QString> held; // the member's permissions
    Json body; // the request's object body, or an empty object

    // True when at least one of the keys is held; an empty list gives false.
    bool mayAny(std::initializer_list<QString> keys) const
    {
        return std::any_of(
            keys.begin(), keys.end(), [this](const QString& key) { return held.contains(key); });
    }
};

using KitchenHandler = std::function<SandboxReply(KitchenCall&)>;

// The time in UTC with milliseconds, so stamps do not depend on the machine's time zone: 12:30 at
// UTC+3 is written as 09:30:00.000Z.
std::string stampNow()
{
    return Clock::current().now().toUTC().toString(Qt::ISODateWithMs).toStdString();
}

SandboxReply refusedKitchenAction(const QString& message)
{
    // Refused as a request, not as an ended session: the member stays signed in.
    return failureReply(403, badRequest, message);
}

// A copy of the id and name as they are now; the ticket keeps showing that name if the member is
// renamed later.
Json staffRef(const SandboxStaffMember& member)
{
    return Json { { "id", member.id.toStdString() }, { "name", member.name.toStdString() } };
}

// The kitchen of the menu that a ticket's station names, as the ticket carries it.
Json kitchenOf(const SandboxTenant& tenant, const QString& station)
{
    for (const Json& kitchen : json::readList(tenant.menu, "kitchens")) {
        // Matched by name and not by id, so a ticket whose station has no kitchen of exactly that
        // name gets null.
        if (json::readText(kitchen, "name") == station) {
            const Json* copies = json::present(kitchen, "print_copies");
            const Json* autoPrint = json::present(kitchen, "auto_print_kot");
            // A kitchen without print settings counts as one copy and no automatic printing.
            return Json { { "id", kitchen.value("id", Json()) }, { "name", kitchen.value("name", Json()) },
                { "label", kitchen.value("label", Json()) }, { "print_copies", copies ? *copies : Json(1) },
                { "auto_print_kot", autoPrint ? *autoPrint : Json(false) } };
        }
    }
    return nullptr;
}

// The ticket as answered: its order (number, type, table and area) and its kitchen.
Json ticketAnswer(KitchenCall& call, const Json& order, const Json& ticket)
{
    // Adds to a copy, so that the order and kitchen details are worked out for each answer and
    // never stored in the ticket.
    Json answer = ticket;
    Json table = nullptr;
    Json area = nullptr;
    // An order without a known table leaves both null, as the area is reached only through the
    // table.
    if (Json* dining = call.pos.table(json::readText(order, "dining_table_id"))) {
        table = Json { { "id", dining->value("id", Json()) }, { "name", dining->value("name", Json()) } };
        if (const Json* owner = call.pos.areaOf(*dining)) {
            area = Json { { "id", owner->value("id", Json()) }, { "name", owner->value("name", Json()) } };
        }
    }
    answer["order"]
        = Json { { "id", order.value("id", Json()) }, { "order_number", order.value("order_number", Json()) },
              { "order_type", order.value("order_type", Json()) }, { "table", table }, { "area", area } };
    const Json kitchen = kitchenOf(call.tenant, json::readText(ticket, "station"));
    answer["kitchen"] = kitchen;
    // `kitchen` is const, so [] may only read a key that exists; kitchenOf puts "id" in each
    // object it returns.
    answer["kitchen_id"] = kitchen.is_object() ? kitchen["id"] : Json(nullptr);
    return answer;
}

// The ticket with `id` and its order; nullptrs when there is none.
std::pair<Json*, Json*> findTicket(TenantPos& pos, const QString& id)
{
    for (Json& order : pos.orders) {
        // Looks for the key first, because [] on a changeable object would add an empty
        // "kitchen_tickets" to the order. Both pointers lead into `pos.orders` and hold only until
        // that list changes.
        Json* ticket
            = json::find(order, "kitchen_tickets") ? pos.find(order["kitchen_tickets"], id) : nullptr;
        if (ticket != nullptr) {
            return { &order, ticket };
        }
    }
    return { nullptr, nullptr };
}

// Holds what the kitchen routes share. Each registered route keeps a shared pointer to this
// object, so it must be created as a shared_ptr before add() runs; shared_from_this() throws
// otherwise.
class KitchenRoutes : public std::enable_shared_from_this<KitchenRoutes> {
public:
    KitchenRoutes(SandboxRouter& router, SandboxSessions& sessions, PosStore& store, PusherServer& pusher,
        MemberPermissions permissions)
        : router_(router)
        , sessions_(sessions)
        , store_(store)
        , pusher_(pusher)
        , permissions_(std::move(permissions))
    { }

    void add();

private:
    void on(const char* method, const char* path, KitchenHandler handler);
    // A ticket action from one of `from` (its permission is checked with every
    // other route's, route_rights.h), then `apply`; announced when it succeeded.
    void onTicket(const char* path, QStringList from,
        std::function<std::optional<SandboxReply>(KitchenCall&, Json& ticket)> apply);

    SandboxRouter& router_;
    SandboxSessions& sessions_;
    PosStore& store_;
    PusherServer& pusher_;
    MemberPermissions permissions_;
};

void KitchenRoutes::on(const char* method, const char* path, KitchenHandler handler)
{
    // `self` keeps the object alive for as long as the router holds the route, which also covers
    // handlers that capture only `this`.
    router_.add(method, apiRoute(path),
        forStaff(sessions_,
            [this, self = shared_from_this(), handler = std::move(handler)](
                const SandboxCaller& caller, const SandboxRequest& request, const RouteParams& params) {
                const std::optional<Json> body = request.json();
                // A missing body or one that is not an object becomes an empty object, so handlers
                // can look up fields without checking first.
                KitchenCall call { *caller.tenant, *caller.staff, store_.of(*caller.tenant), request, params,
                    permissions_(*caller.tenant, *caller.staff),
                    body && body->is_object() ? *body : Json::object() };
                if (!call.mayAny({ viewKitchen, viewReady })) {
                    return refusedKitchenAction(
                        QStringLiteral("You do not have permission to use the kitchen board."));
                }
                return handler(call);
            }));
}

void KitchenRoutes::onTicket(const char* path, QStringList from,
    std::function<std::optional<SandboxReply>(KitchenCall&, Json& ticket)> apply)
{
    on("POST", path, [this, from = std::move(from), apply = std::move(apply)](KitchenCall& call) {
        // Both pointers are needed: the ticket to change, and its order for the answer.
        auto [order, ticket] = findTicket(call.pos, call.params.value(QStringLiteral("id")));
        if (ticket == nullptr) {
            return failureReply(404, notFound, QStringLiteral("KOT not found."));
        }
        // A ticket without a status counts as new and can therefore be accepted.
        const QString status = json::readText(*ticket, "status", QStringLiteral("new"));
        // An empty `from` allows any status. Example: "ready" on a served ticket gives 409 and
        // "This KOT is served and cannot take that action."
        if (!from.isEmpty() && !from.contains(status)) {
            return failureReply(409, badRequest,
                QStringLiteral("This KOT is %1 and cannot take that action.")
                    .arg(QString(status).replace(u'_', u' ')));
        }
        // `apply` writes straight into the stored ticket, so it must finish its checks before its
        // first change. A refusal skips the time stamp and the announcement.
        if (std::optional<SandboxReply> refusal = apply(call, *ticket)) {
            return *refusal;
        }
        (*ticket)["updated_at"] = stampNow();
        pusher_.publish(operationsChannel(call.tenant.id), QStringLiteral("operations.changed"),
            Json { { "domains", Json::array({ "kitchen" }) } });
        return successReply(ticketAnswer(call, *order, *ticket));
    });
}

void KitchenRoutes::add()
{
    on("GET", "/kitchen/kots", [](KitchenCall& call) {
        // Only the exact text "true" turns the history on; "1" or "True" leaves served tickets
        // out.
        const bool history = call.request.query.queryItemValue(QStringLiteral("include_history")) == u"true";
        Json tickets = Json::array();
        for (const Json& order : call.pos.orders) {
            for (const Json& ticket : json::readList(order, "kitchen_tickets")) {
                if (history || json::readText(ticket, "status") != u"served") {
                    tickets.push_back(ticketAnswer(call, order, ticket));
                }
            }
        }
        return successReply(tickets);
    });
    on("GET", "/kitchen/chefs", [](KitchenCall& call) {
        Json chefs = Json::array();
        for (const SandboxStaffMember& member : call.tenant.staff) {
            // The same test as in the assign action, so each chef listed here can be assigned.
            if (member.isActive && member.roleSlugs.contains(QStringLiteral("chef"))) {
                chefs.push_back(
                    Json { { "id", member.id.toStdString() }, { "name", member.name.toStdString() },
                        { "mobile_number", member.mobileNumber.toStdString() } });
            }
        }
        return successReply(chefs);
    });
    onTicket("/kitchen/kots/{id}/accept", { QStringLiteral("new") },
        [](KitchenCall& call, Json& ticket) -> std::optional<SandboxReply> {
            ticket["status"] = "preparing";
            ticket["accepted_by_user"] = staffRef(call.staff);
            ticket["accepted_at"] = stampNow();
            return std::nullopt;
        });
    // A new ticket may skip "preparing", so a ready ticket does not have to carry
    // "accepted_by_user" or "accepted_at".
    onTicket("/kitchen/kots/{id}/ready", { QStringLiteral("new"), QStringLiteral("preparing") },
        [](KitchenCall& call, Json& ticket) -> std::optional<SandboxReply> {
            ticket["status"] = "ready";
            ticket["ready_by_user"] = staffRef(call.staff);
            ticket["ready_at"] = stampNow();
            return std::nullopt;
        });
    // Only a ready ticket can be served. After that the board hides it unless the history is asked
    // for.
    onTicket("/kitchen/kots/{id}/serve", { QStringLiteral("ready") },
        [](KitchenCall& call, Json& ticket) -> std::optional<SandboxReply> {
            ticket["status"] = "served";
            ticket["served_by_user"] = staffRef(call.staff);
            ticket["served_at"] = stampNow();
            return std::nullopt;
        });
    // Printing is reported for each stage before "served", and neither of the two reports changes
    // the status.
    const QStringList printable { QStringLiteral("new"), QStringLiteral("preparing"),
        QStringLiteral("ready") };
    onTicket("/kitchen/kots/{id}/printed", printable,
        [](KitchenCall&, Json& ticket) -> std::optional<SandboxReply> {
            ticket["printed_at"] = stampNow();
            // Clears the error of an earlier failed attempt, so a ticket that printed in the end
            // no longer shows one.
            ticket["print_error"] = nullptr;
            return std::nullopt;
        });
    onTicket("/kitchen/kots/{id}/print-failed", printable,
        [](KitchenCall& call, Json& ticket) -> std::optional<SandboxReply> {
            const QString error = json::readText(call.body, "error").trimmed();
            // Counted after trimming, so spaces alone are refused; 500 characters pass and 501 do
            // not.
            if (error.isEmpty() || error.size() > 500) {
                return invalidField(
                    "error", QStringLiteral("Say why the KOT was not printed, in at most 500 characters."));
            }
            ticket["print_error"] = error.toStdString();
            ticket["print_failed_at"] = stampNow();
            return std::nullopt;
        });
    // Names the chef but leaves the ticket "new": it can be assigned again until it is accepted or
    // made ready.
    onTicket("/kitchen/kots/{id}/assign", { QStringLiteral("new") },
        [](KitchenCall& call, Json& ticket) -> std::optional<SandboxReply> {
            const QString chefId = json::readText(call.body, "chef_id");
            for (const SandboxStaffMember& member : call.tenant.staff) {
                if (member.id == chefId && member.isActive
                    && member.roleSlugs.contains(QStringLiteral("chef"))) {
                    ticket["assigned_chef"] = staffRef(member);
                    return std::nullopt;
                }
            }
            return invalidField("chef_id", QStringLiteral("Choose an active chef of this restaurant."));
        });
    // The empty list lets items be ticked or unticked at any status, and the ticket's own status
    // stays as it is.
    onTicket("/kitchen/kots/{id}/items/{index}/prepared", {},
        [](KitchenCall& call, Json& ticket) -> std::optional<SandboxReply> {
            bool isNumber = false;
            // Text that is no number converts to 0, so without `isNumber` it would mark the first
            // item.
            const qsizetype index = call.params.value(QStringLiteral("index")).toLongLong(&isNumber);
            Json* items = json::find(ticket, "items") != nullptr && ticket["items"].is_array()
                ? &ticket["items"]
                : nullptr;
            // The index counts from zero: with three items, 0 to 2 are valid and 3 gives 404.
            if (!isNumber || items == nullptr || index < 0 || index >= qsizetype(items->size())) {
                return failureReply(404, notFound, QStringLiteral("KOT item not found."));
            }
            const Json* prepared = json::find(call.body, "prepared");
            // The value must be sent as true or false, since leaving it out would not say whether
            // to set or clear the mark.
            if (prepared == nullptr || !prepared->is_boolean()) {
                return invalidField("prepared", QStringLiteral("Say whether the item is prepared."));
            }
            Json& item = (*items)[size_t(index)];
            const bool done = prepared->get<bool>();
            // False takes the mark back by setting all three fields to null, so no name stays on
            // an item that is not prepared.
            item["prepared_at"] = done ? Json(stampNow()) : Json(nullptr);
            item["prepared_by"] = done ? Json(call.staff.id.toStdString()) : Json(nullptr);
            item["prepared_by_name"] = done ? Json(call.staff.name.toStdString()) : Json(nullptr);
            return std::nullopt;
        });
}

} // namespace

void addKitchenRoutes(SandboxRouter& router, SandboxSessions& sessions, PosStore& store, PusherServer& pusher,
    MemberPermissions permissions)
{
    // The pointer made here goes away with this statement; from then on only the copies in the
    // routes keep the object alive.
    std::make_shared<KitchenRoutes>(router, sessions, store, pusher, std::move(permissions))->add();
}

} // namespace dovrenta::sandbox
