#include "records_routes.h"

#include "staff_routes.h"

#include "core/utils/business_clock.h"
#include "core/utils/clock.h"

#include <algorithm>

namespace dovrenta::sandbox {

std::string nowText()
{
    return Clock::current().now().toUTC().toString(Qt::ISODateWithMs).toStdString();
}

SandboxReply pageOf(const Json& items, const SandboxRequest& request, int pageSize)
{
    const qint64 total = qint64(items.size());
    const qint64 lastPage = std::max<qint64>(1, (total + pageSize - 1) / pageSize);
    bool readable = false;
    qint64 page = request.query.queryItemValue(QStringLiteral("page")).toLongLong(&readable);
    page = readable && page >= 1 ? page : 1;
    Json data = Json::array();
    for (qint64 index = (page - 1) * pageSize; index < std::min(total, page * pageSize); ++index) {
        data.push_back(items[std::size_t(index)]);
    }
    const Json pagination { { "current_page", page }, { "last_page", lastPage }, { "per_page", pageSize },
        { "total", total } };
    return successReply(data, {}, 100, Json { { "pagination", pagination } });
}

namespace {

bool holdsRole(const SandboxStaffMember& member, const QString& role)
{
    return member.role == role || member.roleSlugs.contains(role);
}

bool isAdmin(const SandboxStaffMember& member)
{
    return holdsRole(member, QStringLiteral("super_admin")) || holdsRole(member, QStringLiteral("admin"));
}

bool isToday(const QString& moment)
{
    return BusinessClock::isToday(QDateTime::fromString(moment, Qt::ISODateWithMs));
}

Json staffJson(const SandboxStaffMember& member, const TenantRecords& records)
{
    const std::string id = member.id.toStdString();
    qint64 assigned = 0;
    qint64 delivered = 0;
    double cash = 0;
    for (const Json& order : records.orders) {
        if (json::readText(order, "assigned_agent_id").toStdString() != id) {
            continue;
        }
        const QString status = json::readText(order, "status");
        assigned += status == u"assigned" || status == u"out_for_delivery" ? 1 : 0;
        delivered += status == u"delivered" ? 1 : 0;
        cash += json::readDouble(order, "cash_collected");
    }
    double expenses = 0;
    for (const Json& expense : records.expenses) {
        expenses += json::readText(expense, "agent_id").toStdString() == id
            ? json::readDouble(expense, "amount")
            : 0;
    }
    return Json {
        { "id", id },
        { "name", member.name.toStdString() },
        { "mobile_number", member.mobileNumber.toStdString() },
        { "is_active", member.isActive },
        { "role", member.role.toStdString() },
        { "role_slugs", json::textList(member.roleSlugs) },
        { "assigned_orders", assigned },
        { "delivered_orders", delivered },
        { "cash_collected", cash },
        { "expenses", expenses },
        { "upi_id", json::optionalText(member.upiId) },
        { "upi_payee_name", json::optionalText(member.upiPayeeName) },
    };
}

SandboxReply staffDirectory(
    const SandboxTenant& tenant, const TenantRecords& records, const QStringList& roles)
{
    Json list = Json::array();
    for (const SandboxStaffMember& member : tenant.staff) {
        if (std::any_of(
                roles.begin(), roles.end(), [&](const QString& role) { return holdsRole(member, role); })) {
            list.push_back(staffJson(member, records));
        }
    }
    return successReply(list);
}

SandboxReply adminDashboard(const SandboxTenant& tenant, const TenantRecords& records)
{
    qint64 ordersToday = 0, ready = 0, assigned = 0, outForDelivery = 0, delivered = 0, pending = 0;
    double cash = 0, income = 0, expenses = 0;
    for (const Json& order : records.orders) {
        const QString status = json::readText(order, "status");
        ordersToday += isToday(json::readText(order, "created_at")) ? 1 : 0;
        ready += status == u"prepared" || status == u"packed" ? 1 : 0;
        assigned += status == u"assigned" ? 1 : 0;
        outForDelivery += status == u"out_for_delivery" ? 1 : 0;
        delivered += status == u"delivered" ? 1 : 0;
        pending += status != u"delivered" && status != u"cancelled" ? 1 : 0;
        if (isToday(json::readText(order, "delivered_at"))) {
            cash += json::readDouble(order, "cash_collected");
            income += json::readDouble(order, "order_amount");
        }
    }
    for (const Json& expense : records.expenses) {
        expenses
            += isToday(json::readText(expense, "expense_date")) ? json::readDouble(expense, "amount") : 0;
    }
    return successReply(Json { { "total_orders_today", ordersToday }, { "ready_for_delivery_orders", ready },
        { "assigned_orders", assigned }, { "out_for_delivery_orders", outForDelivery },
        { "delivered_orders", delivered }, { "pending_deliveries", pending },
        { "total_cash_collected_today", cash }, { "total_expenses_today", expenses },
        { "gross_income_today", income },
        { "active_agents",
            std::count_if(tenant.staff.begin(), tenant.staff.end(), [](const SandboxStaffMember& member) {
                return member.isActive && holdsRole(member, QStringLiteral("delivery_agent"));
            }) } });
}

SandboxReply agentDashboard(const SandboxStaffMember& agent, const TenantRecords& records)
{
    const std::string id = agent.id.toStdString();
    qint64 assigned = 0, outForDelivery = 0, deliveredToday = 0;
    double cash = 0, expenses = 0;
    for (const Json& order : records.orders) {
        if (json::readText(order, "assigned_agent_id").toStdString() != id) {
            continue;
        }
        const QString status = json::readText(order, "status");
        assigned += status == u"assigned" ? 1 : 0;
        outForDelivery += status == u"out_for_delivery" ? 1 : 0;
        if (status == u"delivered" && isToday(json::readText(order, "delivered_at"))) {
            ++deliveredToday;
            cash += json::readDouble(order, "cash_collected");
        }
    }
    for (const Json& expense : records.expenses) {
        if (json::readText(expense, "agent_id").toStdString() == id
            && isToday(json::readText(expense, "expense_date"))) {
            expenses += json::readDouble(expense, "amount");
        }
    }
    return successReply(Json { { "assigned_orders", assigned }, { "out_for_delivery_orders", outForDelivery },
        { "delivered_orders_today", deliveredToday }, { "cash_collected_today", cash },
        { "expenses_added_today", expenses } });
}

// The request's JSON object body, or nothing.
std::optional<Json> objectBody(const SandboxRequest& request)
{
    std::optional<Json> body = request.json();
    return body && body->is_object() ? body : std::nullopt;
}

// Checks and fills the fields of a customer from the request; nothing when they are fine.
std::optional<SandboxReply> readCustomer(const SandboxRequest& request, Json& customer)
{
    const std::optional<Json> body = objectBody(request);
    const QString name = body ? json::readText(*body, "name").trimmed() : QString();
    if (name.isEmpty()) {
        return invalidField("name", QStringLiteral("The customer's name is required."));
    }
    customer["name"] = name.toStdString();
    customer["mobile_number"] = json::readText(*body, "mobile_number").toStdString();
    customer["is_active"] = json::readBool(*body, "is_active", true);
    customer["notes"] = json::optionalText(
        json::find(*body, "notes") ? std::optional(json::readText(*body, "notes")) : std::nullopt);
    customer["updated_at"] = nowText();
    return std::nullopt;
}

SandboxReply createCustomer(const SandboxRequest& request, TenantRecords& records)
{
    Json customer { { "id", newRecordId() } };
    if (auto refusal = readCustomer(request, customer)) {
        return *refusal;
    }
    customer["locations"] = Json::array();
    records.customers.push_back(customer);
    return successReply(customer, QStringLiteral("Customer saved."));
}

// The customers whose name or mobile number holds the request's "search", ignoring case; all without one.
Json customersFound(const Json& customers, const SandboxRequest& request)
{
    const QString search
        = request.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).trimmed();
    if (search.isEmpty()) {
        return customers;
    }
    Json found = Json::array();
    for (const Json& customer : customers) {
        if (json::readText(customer, "name").contains(search, Qt::CaseInsensitive)
            || json::readText(customer, "mobile_number").contains(search, Qt::CaseInsensitive)) {
            found.push_back(customer);
        }
    }
    return found;
}

Json* customerWithId(TenantRecords& records, const QString& id)
{
    for (Json& customer : records.customers) {
        if (json::readText(customer, "id") == id) {
            return &customer;
        }
    }
    return nullptr;
}

SandboxReply customerMissing()
{
    return failureReply(404, notFound, QStringLiteral("The requested item could not be found."));
}

SandboxReply customerLocations(const QString& customerId, TenantRecords& records)
{
    if (customerWithId(records, customerId) == nullptr) {
        return customerMissing();
    }
    Json locations = Json::array();
    for (const Json& location : records.customerLocations) {
        if (json::readText(location, "customer_id") == customerId) {
            locations.push_back(location);
        }
    }
    return successReply(locations);
}

// A new location of the customer; a default one takes the flag from the others.
SandboxReply createCustomerLocation(
    const SandboxRequest& request, const QString& customerId, TenantRecords& records)
{
    Json* customer = customerWithId(records, customerId);
    if (customer == nullptr) {
        return customerMissing();
    }
    const std::optional<Json> body = objectBody(request);
    const QString address = body ? json::readText(*body, "address").trimmed() : QString();
    if (address.isEmpty()) {
        return invalidField("address", QStringLiteral("The address is required."));
    }
    const bool isDefault = json::readBool(*body, "is_default", false);
    const QString label = json::readText(*body, "label").trimmed();
    Json location { { "id", newRecordId() }, { "customer_id", customerId.toStdString() },
        { "label", label.isEmpty() ? "Default" : label.toStdString() }, { "address", address.toStdString() },
        { "is_default", isDefault },
        { "google_maps_link", json::optionalText(json::readOptionalText(*body, "google_maps_link")) },
        { "latitude", json::find(*body, "latitude") ? *json::find(*body, "latitude") : Json() },
        { "longitude", json::find(*body, "longitude") ? *json::find(*body, "longitude") : Json() },
        { "updated_at", nowText() } };
    for (Json* list : { &records.customerLocations, &(*customer)["locations"] }) {
        if (!list->is_array()) {
            *list = Json::array();
        }
        for (Json& other : *list) {
            if (isDefault && json::readText(other, "customer_id") == customerId) {
                other["is_default"] = false;
            }
        }
        list->push_back(location);
    }
    return successReply(location, QStringLiteral("Location saved."));
}

SandboxReply updateCustomer(const SandboxRequest& request, const QString& id, TenantRecords& records)
{
    Json* customer = customerWithId(records, id);
    if (customer == nullptr) {
        return customerMissing();
    }
    if (auto refusal = readCustomer(request, *customer)) {
        return *refusal;
    }
    return successReply(*customer, QStringLiteral("Customer saved."));
}

SandboxReply createExpense(
    const SandboxRequest& request, const SandboxStaffMember& caller, TenantRecords& records)
{
    std::optional<Json> expense = objectBody(request);
    static const QStringList types { QStringLiteral("petrol"), QStringLiteral("parking"),
        QStringLiteral("toll"), QStringLiteral("other") };
    if (!expense || !types.contains(json::readText(*expense, "expense_type"))) {
        return invalidField("expense_type", QStringLiteral("Choose the kind of expense."));
    }
    if (json::readDouble(*expense, "amount") <= 0) {
        return invalidField("amount", QStringLiteral("Enter an amount above zero."));
    }
    (*expense)["id"] = newRecordId();
    (*expense)["created_by"]
        = Json { { "id", caller.id.toStdString() }, { "name", caller.name.toStdString() } };
    records.expenses.push_back(*expense);
    return successReply(*expense, QStringLiteral("Expense saved."));
}

} // namespace

void addRecordRoutes(SandboxRouter& router, SandboxSessions& sessions, SandboxRecords& records)
{
    const auto add = [&](const QByteArray& method, const char* path, StaffHandler handler) {
        router.add(method, apiRoute(path), forStaff(sessions, std::move(handler)));
    };
    add("GET", "/customers",
        [&records](const SandboxCaller& caller, const SandboxRequest& request, const RouteParams&) {
            return pageOf(
                customersFound(records.of(*caller.tenant).customers, request), request, records.pageSize());
        });
    add("POST", "/customers",
        [&records](const SandboxCaller& caller, const SandboxRequest& request, const RouteParams&) {
            return createCustomer(request, records.of(*caller.tenant));
        });
    add("PUT", "/customers/{id}",
        [&records](const SandboxCaller& caller, const SandboxRequest& request, const RouteParams& params) {
            return updateCustomer(request, params.value(QStringLiteral("id")), records.of(*caller.tenant));
        });
    add("GET", "/customers/{id}/locations",
        [&records](const SandboxCaller& caller, const SandboxRequest&, const RouteParams& params) {
            return customerLocations(params.value(QStringLiteral("id")), records.of(*caller.tenant));
        });
    add("POST", "/customers/{id}/locations",
        [&records](const SandboxCaller& caller, const SandboxRequest& request, const RouteParams& params) {
            return createCustomerLocation(
                request, params.value(QStringLiteral("id")), records.of(*caller.tenant));
        });
    add("GET", "/customer-locations",
        [&records](const SandboxCaller& caller, const SandboxRequest&, const RouteParams&) {
            return successReply(records.of(*caller.tenant).customerLocations);
        });
    add("GET", "/expenses",
        [&records](const SandboxCaller& caller, const SandboxRequest&, const RouteParams&) {
            return successReply(records.of(*caller.tenant).expenses);
        });
    add("POST", "/expenses",
        [&records](const SandboxCaller& caller, const SandboxRequest& request, const RouteParams&) {
            return createExpense(request, *caller.staff, records.of(*caller.tenant));
        });
    const auto directory = [&](const char* path, QStringList roles) {
        add("GET", path,
            [&records, roles](const SandboxCaller& caller, const SandboxRequest&, const RouteParams&) {
                return staffDirectory(*caller.tenant, records.of(*caller.tenant), roles);
            });
    };
    directory("/agents", { QStringLiteral("delivery_agent") });
    directory("/admins", { QStringLiteral("super_admin"), QStringLiteral("admin") });
    directory("/receptionists", { QStringLiteral("receptionist") });
    add("GET", "/dashboard/admin",
        [&records](const SandboxCaller& caller, const SandboxRequest&, const RouteParams&) {
            if (!isAdmin(*caller.staff)) {
                return failureReply(
                    403, forbidden, QStringLiteral("You do not have permission to perform this action."));
            }
            return adminDashboard(*caller.tenant, records.of(*caller.tenant));
        });
    add("GET", "/dashboard/agent",
        [&records](const SandboxCaller& caller, const SandboxRequest&, const RouteParams&) {
            return agentDashboard(*caller.staff, records.of(*caller.tenant));
        });
}

} // namespace dovrenta::sandbox
