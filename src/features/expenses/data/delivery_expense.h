#pragma once

#include "core/database/tables/local_expenses.h"
#include "core/utils/json.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

namespace dovrenta {

// Booking an expense for a user other than oneself changes that member's
// figures, so it needs the right to update staff records.
inline const QString expensesForOthersPermission = QStringLiteral("employees.update");

// The kinds of expense, in the order of the type menu.
enum class ExpenseType { petrol, parking, toll, other };

inline constexpr std::array<ExpenseType, 4> allExpenseTypes { ExpenseType::petrol, ExpenseType::parking,
    ExpenseType::toll, ExpenseType::other };

// "petrol", "parking", "toll" or "other": the form of the service and of local_expenses.
QString expenseTypeName(ExpenseType type);
// The type of that exact name (case matters); any other text is other.
ExpenseType expenseTypeFromStorage(const QString& text);

// An expense paid by a member of staff during work, booked for one user.
struct DeliveryExpense {
    QString id;
    QString agentId;
    std::optional<QString> createdByUserId;
    std::optional<QString> createdByUserName;
    std::optional<QString> ownerUserName;
    std::optional<QString> orderId;
    ExpenseType expenseType = ExpenseType::other;
    // Not a number when the service's amount could not be read, was absent or below 0.
    double amount = 0;
    QDateTime expenseDate;
    std::optional<QString> notes;

    // Throws FormatError for anything but an object. A missing or unreadable
    // "expense_date" reads as now.
    static DeliveryExpense fromJson(const Json& value);

    bool operator==(const DeliveryExpense&) const = default;
};

// An expense is never below 0: the local store keeps an amount nobody knows as this.
inline constexpr double unknownStoredExpenseAmount = -1;

LocalExpensesCompanion expenseToLocal(const DeliveryExpense& expense);
DeliveryExpense expenseFromLocal(const LocalExpense& row);

} // namespace dovrenta
