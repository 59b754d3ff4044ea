/*
 * Converts an expense between the service's JSON, the DeliveryExpense used in the app and the row
 * of the local table. Type names go through the same pair of functions for both outside forms. An
 * unknown amount is not a number in the app and a negative marker in the table, so the two row
 * functions must change together.
 */
#include "features/expenses/data/delivery_expense.h"

#include "core/utils/clock.h"
#include "core/utils/format_error.h"
#include "core/utils/json.h"
#include "core/utils/listed_records.h"

#include <cmath>
#include <limits>

namespace dovrenta {

namespace {

// The "name" of the object under `key`, when that value is an object.
std::optional<QString> nameOf(const Json& object, std::string_view key)
{
    const Json* value = json::find(object, key);
    return value != nullptr && value->is_object() ? json::readOptionalText(*value, "name") : std::nullopt;
}

} // namespace

QString expenseTypeName(ExpenseType type)
{
    switch (type) {
    case ExpenseType::petrol:
        return QStringLiteral("petrol");
    case ExpenseType::parking:
        return QStringLiteral("parking");
    case ExpenseType::toll:
        return QStringLiteral("toll");
    case ExpenseType::other:
        return QStringLiteral("other");
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new type is missing.
    return QStringLiteral("other");
}

ExpenseType expenseTypeFromStorage(const QString& text)
{
    // ExpenseType::other is left out because it is the fallback anyway. A new type has to be added
    // here, or its stored rows would read back as other.
    for (const ExpenseType type : { ExpenseType::petrol, ExpenseType::parking, ExpenseType::toll }) {
        if (text == expenseTypeName(type)) {
            return type;
        }
    }
    return ExpenseType::other;
}

DeliveryExpense DeliveryExpense::fromJson(const Json& value)
{
    if (!value.is_object()) {
        throw FormatError(QStringLiteral("Expense payload must be an object."));
    }
    // The name under "agent" wins; "user" is asked only when there is no such object or it has no
    // name.
    std::optional<QString> owner = nameOf(value, "agent");
    if (!owner) {
        owner = nameOf(value, "user");
    }
    return DeliveryExpense {
        .id = json::readText(value, "id"),
        .agentId = json::readText(value, "agent_id"),
        .createdByUserId = json::readOptionalText(value, "created_by_user_id"),
        .createdByUserName = nameOf(value, "created_by"),
        .ownerUserName = owner,
        .orderId = json::readOptionalText(value, "order_id"),
        .expenseType = expenseTypeFromStorage(json::readText(value, "expense_type")),
        .amount = readRecordFigure(value, "amount"),
        .expenseDate
        = json::readDateTime(value, "expense_date").value_or(Clock::current().now().toLocalTime()),
        .notes = json::readOptionalText(value, "notes"),
    };
}

// An infinite amount is stored as -1 just like one that is not a number, while 12.5 is stored as
// it is. The values passed to insert() are those every expense has; the optional ones are set
// afterwards.
LocalExpensesCompanion expenseToLocal(const DeliveryExpense& expense)
{
    LocalExpensesCompanion row
        = LocalExpensesCompanion::insert(expense.id, expense.agentId, expenseTypeName(expense.expenseType),
            std::isfinite(expense.amount) ? expense.amount : unknownStoredExpenseAmount, expense.expenseDate);
    row.createdByUserId = expense.createdByUserId;
    row.createdByUserName = expense.createdByUserName;
    row.ownerUserName = expense.ownerUserName;
    row.orderId = expense.orderId;
    row.notes = expense.notes;
    return row;
}

// Every negative amount reads as unknown, not only -1. Such an expense never compares equal, not
// even to its own copy, because not-a-number differs from itself. A type text this code does not
// know reads as other, and is written as "other" when the row is stored again.
DeliveryExpense expenseFromLocal(const LocalExpense& row)
{
    return DeliveryExpense {
        .id = row.id,
        .agentId = row.agentId,
        .createdByUserId = row.createdByUserId,
        .createdByUserName = row.createdByUserName,
        .ownerUserName = row.ownerUserName,
        .orderId = row.orderId,
        .expenseType = expenseTypeFromStorage(row.expenseType),
        .amount = row.amount < 0 ? std::numeric_limits<double>::quiet_NaN() : row.amount,
        .expenseDate = row.expenseDate,
        .notes = row.notes,
    };
}

} // namespace dovrenta
