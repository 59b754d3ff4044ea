/*
 * Lists and records the staff expenses of the caller's restaurant. The member's permissions are
 * worked out anew for each request and decide both whose expenses are listed and for whom one may
 * be booked. createExpense checks the rights and then the fields, stops at the first that fails,
 * and appends to the records only at the end, so a refused request stores nothing. The POST route
 * then looks at the reply's status and announces the change only after a success.
 */
#include "expenses_routes.h"

#include "realtime_routes.h"
#include "records_routes.h"
#include "staff_routes.h"

#include "core/utils/iso_date_time.h"

#include <algorithm>
#include <cmath>

namespace dovrenta::sandbox {

namespace {

// The permission that lets a member book an expense for someone else.
const QString forOthersPermission = QStringLiteral("employees.update");

// Searches only the given tenant's staff, so the id of another restaurant's member gives nullptr
// like an unknown one.
const SandboxStaffMember* memberWithId(const SandboxTenant& tenant, const QString& id)
{
    for (const SandboxStaffMember& member : tenant.staff) {
        if (member.id == id) {
            return &member;
        }
    }
    return nullptr;
}

// Looks through the orders that everyOrder gathers from the records and the POS together; without
// orders the answer is false.
bool hasOrder(const TenantRecords& records, const TenantPos& pos, const QString& id)
{
    const std::vector<const Json*> orders = everyOrder(records, pos);
    return std::any_of(orders.begin(), orders.end(),
        [&id](const Json* order) { return json::readText(*order, "id") == id; });
}

// Copies the id and name into the expense, so a later change of the member's name does not alter
// expenses already booked.
Json personJson(const SandboxStaffMember& member)
{
    return Json { { "id", member.id.toStdString() }, { "name", member.name.toStdString() } };
}

SandboxReply createExpense(const SandboxCaller& caller, const SandboxRequest& request,
    const QSet<QString>& permissions, TenantRecords& records, const TenantPos& pos)
{
    // Needed for each new expense, also by members who may book for others.
    if (!permissions.contains(QStringLiteral("expenses.create_own"))) {
        return notPermittedReply();
    }
    const std::optional<Json> body = request.json();
    if (!body || !body->is_object()) {
        return invalidField("expense_type", QStringLiteral("Choose the kind of expense."));
    }
    // The owner must be named even when it is the caller; there is no fallback to the signed-in
    // member.
    const QString agentId = json::readText(*body, "agent_id").trimmed();
    const SandboxStaffMember* owner = memberWithId(*caller.tenant, agentId);
    if (owner == nullptr) {
        return invalidField("agent_id", QStringLiteral("Choose who the expense is for."));
    }
    // Example: with "expenses.create_own" alone a member may send their own id, while a
    // colleague's id also needs "employees.update".
    if (owner->id != caller.staff->id && !permissions.contains(forOthersPermission)) {
        return notPermittedReply();
    }
    static const QStringList types { QStringLiteral("petrol"), QStringLiteral("parking"),
        QStringLiteral("toll"), QStringLiteral("other") };
    const QString type = json::readText(*body, "expense_type");
    if (!types.contains(type)) {
        return invalidField("expense_type", QStringLiteral("Choose the kind of expense."));
    }
    const Json* amount = json::find(*body, "amount");
    // The type is tested before the value is read, as get<double>() throws on a text. Zero is
    // refused, 0.01 passes.
    if (amount == nullptr || !amount->is_number() || !std::isfinite(amount->get<double>())
        || amount->get<double>() <= 0) {
        return invalidField("amount", QStringLiteral("Enter an amount above zero."));
    }
    // The time of the request stands in when no date is sent.
    std::string date = nowText();
    if (json::find(*body, "expense_date") != nullptr) {
        // Parsing only checks the date; the text is stored just as the client wrote it.
        if (!parseIsoDateTime(json::readText(*body, "expense_date"))) {
            return invalidField("expense_date", QStringLiteral("Enter a valid date."));
        }
        date = json::readText(*body, "expense_date").toStdString();
    }
    const std::optional<QString> orderId = json::readOptionalText(*body, "order_id");
    // The order is optional, so the lookup runs only when the body names one.
    if (orderId && !hasOrder(records, pos, *orderId)) {
        return invalidField("order_id", QStringLiteral("The related order was not found."));
    }
    // Keeps the owner and the recorder apart: "agent_id" is who the expense is for,
    // "created_by_user_id" who entered it. listExpenses matches on both.
    const Json expense { { "id", newRecordId() }, { "agent_id", owner->id.toStdString() },
        { "created_by_user_id", caller.staff->id.toStdString() }, { "created_by", personJson(*caller.staff) },
        { "agent", personJson(*owner) }, { "order_id", json::optionalText(orderId) },
        { "expense_type", type.toStdString() }, { "amount", amount->get<double>() }, { "expense_date", date },
        { "notes", json::optionalText(json::readOptionalText(*body, "notes")) } };
    records.expenses.push_back(expense);
    return successReply(expense, QStringLiteral("Expense saved."));
}

// All expenses for members who may book for others; for the rest the ones
// booked for them or recorded by them.
SandboxReply listExpenses(
    const SandboxCaller& caller, const QSet<QString>& permissions, const TenantRecords& records)
{
    if (permissions.contains(forOthersPermission)) {
        return successReply(records.expenses);
    }
    Json own = Json::array();
    for (const Json& expense : records.expenses) {
        // Example: when A books an expense for B, both see it, and a third member sees it only
        // with the wider permission.
        if (json::readText(expense, "agent_id") == caller.staff->id
            || json::readText(expense, "created_by_user_id") == caller.staff->id) {
            own.push_back(expense);
        }
    }
    return successReply(own);
}

} // namespace

// The routes hold `records`, `pos` and `pusher` by reference, so these must outlive the router;
// `permissions` is copied into each.
void addExpenseRoutes(SandboxRouter& router, SandboxSessions& sessions, SandboxRecords& records,
    PosStore& pos, PusherServer& pusher, MemberPermissions permissions)
{
    router.add("GET", apiRoute("/expenses"),
        forStaff(sessions,
            [&records, permissions](const SandboxCaller& caller, const SandboxRequest&, const RouteParams&) {
                return listExpenses(
                    caller, permissions(*caller.tenant, *caller.staff), records.of(*caller.tenant));
            }));
    router.add("POST", apiRoute("/expenses"),
        forStaff(sessions,
            [&records, &pos, &pusher, permissions](
                const SandboxCaller& caller, const SandboxRequest& request, const RouteParams&) {
                SandboxReply reply
                    = createExpense(caller, request, permissions(*caller.tenant, *caller.staff),
                        records.of(*caller.tenant), pos.of(*caller.tenant));
                // A refusal changed nothing, so devices are told to reload only after a 2xx reply.
                if (reply.status >= 200 && reply.status < 300) {
                    pusher.publish(operationsChannel(caller.tenant->id), QStringLiteral("operations.changed"),
                        Json { { "domains", Json::array({ "expenses", "dashboard", "reports" }) } });
                }
                return reply;
            }));
}

} // namespace dovrenta::sandbox
