#include "features/agents/data/delivery_agent.h"

#include "core/utils/format_error.h"
#include "core/utils/json.h"
#include "core/utils/number_parsing.h"

#include <QRegularExpression>

namespace dovrenta {

namespace {

void appendUnique(QStringList& list, const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty() && !list.contains(trimmed)) {
        list.append(trimmed);
    }
}

qint64 orderCount(const Json& object, std::string_view key)
{
    const Json* value = json::present(object, key);
    if (value == nullptr) {
        return 0;
    }
    const std::optional<qint64> count = value->is_number() ? json::toInteger(*value) : std::nullopt;
    if (!count) {
        throw JsonTypeError(QStringLiteral("Staff \"%1\" must be a number.").arg(QString::fromUtf8(key)));
    }
    return *count;
}

// The text form of the value parsed as a decimal number; 0 when it is none.
double amount(const Json& object, std::string_view key)
{
    const Json* value = json::present(object, key);
    if (value == nullptr) {
        return 0;
    }
    if (value->is_number()) {
        return json::toDouble(*value).value_or(0);
    }
    return parseFiniteDouble(json::textForm(*value)).value_or(0);
}

QStringList rolesFromJson(const Json& object)
{
    QStringList roles;
    const Json* source = json::present(object, "role_slugs");
    if (source == nullptr) {
        source = json::present(object, "roles");
    }
    if (source != nullptr && source->is_array()) {
        for (const Json& element : *source) {
            const Json* role = element.is_object() ? json::present(element, "slug") : &element;
            if (role != nullptr && !role->is_null()) {
                appendUnique(roles, json::textForm(*role));
            }
        }
    }
    if (const Json* role = json::present(object, "role")) {
        appendUnique(roles, json::textForm(*role));
    }
    return roles;
}

} // namespace

DeliveryAgent DeliveryAgent::fromJson(const Json& value)
{
    if (!value.is_object()) {
        throw FormatError(QStringLiteral("Staff payload must be an object."));
    }
    const Json* active = json::find(value, "is_active");
    return DeliveryAgent {
        .id = json::readText(value, "id"),
        .name = json::readText(value, "name"),
        .mobileNumber = json::readText(value, "mobile_number"),
        .isActive = !(active != nullptr && active->is_boolean() && !active->get<bool>()),
        .assignedOrders = orderCount(value, "assigned_orders"),
        .deliveredOrders = orderCount(value, "delivered_orders"),
        .cashCollected = amount(value, "cash_collected"),
        .expenses = amount(value, "expenses"),
        .roles = rolesFromJson(value),
        .upiId = json::readTrimmedText(value, "upi_id"),
        .upiPayeeName = json::readTrimmedText(value, "upi_payee_name"),
    };
}

QString normalizeStaffRole(const QString& role)
{
    const QString trimmed = role.trimmed();
    return trimmed == deliveryAgentDirectoryRole ? QStringLiteral("delivery_agent") : trimmed;
}

bool localUserHasRole(const QString& storedRoles, const QString& role)
{
    const QString wanted = normalizeStaffRole(role);
    const QStringList roles = rolesFromStorage(storedRoles);
    return std::any_of(roles.begin(), roles.end(),
        [&](const QString& stored) { return normalizeStaffRole(stored) == wanted; });
}

QStringList rolesFromStorage(const QString& storedRoles)
{
    QStringList roles;
    const std::optional<Json> list = json::parse(storedRoles.toUtf8());
    if (list && list->is_array()) {
        for (const Json& role : *list) {
            if (role.is_string()) {
                appendUnique(roles, json::textForm(role));
            }
        }
        return roles;
    }
    // The older form: the roles joined by "," or "|".
    static const QRegularExpression separators(QStringLiteral("[,|]"));
    for (const QString& piece : storedRoles.split(separators)) {
        appendUnique(roles, piece);
    }
    return roles;
}

QString rolesToStorage(const QStringList& roles)
{
    return QString::fromStdString(json::dump(json::textList(roles)));
}

LocalUsersCompanion agentToLocal(const DeliveryAgent& agent, const QString& directoryRole)
{
    QStringList roles;
    for (const QString& role : agent.roles) {
        appendUnique(roles, role);
    }
    appendUnique(roles, directoryRole);
    LocalUsersCompanion row
        = LocalUsersCompanion::insert(agent.id, agent.name, agent.mobileNumber, rolesToStorage(roles));
    row.isActive = agent.isActive;
    row.assignedOrders = agent.assignedOrders;
    row.deliveredOrders = agent.deliveredOrders;
    row.cashCollected = agent.cashCollected;
    row.expenses = agent.expenses;
    row.upiId = agent.upiId;
    row.upiPayeeName = agent.upiPayeeName;
    return row;
}

DeliveryAgent agentFromLocal(const LocalUser& row)
{
    return DeliveryAgent {
        .id = row.id,
        .name = row.name,
        .mobileNumber = row.mobileNumber,
        .isActive = row.isActive,
        .assignedOrders = row.assignedOrders,
        .deliveredOrders = row.deliveredOrders,
        .cashCollected = row.cashCollected,
        .expenses = row.expenses,
        .roles = rolesFromStorage(row.role),
        .upiId = row.upiId,
        .upiPayeeName = row.upiPayeeName,
    };
}

} // namespace dovrenta
