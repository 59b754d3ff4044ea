#pragma once

#include "core/offline/offline_queue_notes.h"
#include "core/state/providers.h"
#include "core/state/stream.h"
#include "features/auth/data/app_user.h"
#include "features/expenses/data/delivery_expense.h"

#include <QCoroTask>
#include <QList>

#include <memory>
#include <optional>

namespace dovrenta {

class ApiClient;
class LocalDatabase;
class OfflineQueueRepository;

// A new expense as the form gives it; the signed-in user records it.
struct ExpenseDraft {
    // The user it is booked for.
    QString agentId;
    std::optional<QString> ownerUserName;
    std::optional<QString> orderId;
    ExpenseType expenseType = ExpenseType::petrol;
    qint64 amountPaise = 0;
    QDateTime expenseDate;
    std::optional<QString> notes;
};

// The expenses of the staff, kept in local_expenses.
class ExpensesRepository : public std::enable_shared_from_this<ExpensesRepository> {
public:
    // Expenses are recorded by `user` and their writes queued for them.
    ExpensesRepository(std::shared_ptr<LocalDatabase> database, std::shared_ptr<ApiClient> api,
        std::shared_ptr<OfflineQueueRepository> queue, std::optional<AppUser> user = std::nullopt);

    // GET "/expenses" (one request), reconciled with local_expenses in one
    // batch after the queued writes went out, leaving alone what a PullGuard
    // keeps (ServicePull). Failures reach the caller.
    QCoro::Task<> syncExpenses();

    // Stores the expense under "expense_<microseconds>" and POSTs "/expenses"
    // with an idempotency key; the service's copy then takes the row's place.
    // Without a usable answer the write is queued for the signed-in user (the
    // row stays, and the replay gives it the service's id); a refusal removes
    // the row and passes the error on. Refused locally (the refusal shown),
    // with nothing stored or sent, without a signed-in user or, for another
    // user, without expensesForOthersPermission.
    QCoro::Task<DeliveryExpense> addExpense(ExpenseDraft draft);

    // All local expenses, newest expense date first, now and after every change.
    Stream<QList<DeliveryExpense>> watchExpenses() const;

    // A list of expense objects (null reads as none); throws FormatError otherwise.
    static QList<DeliveryExpense> expensesFromData(const Json& data);
    // The request body of a new expense, in the service's key order.
    static Json expenseBody(const DeliveryExpense& expense);

private:
    std::shared_ptr<LocalDatabase> database_;
    std::shared_ptr<ApiClient> api_;
    std::shared_ptr<OfflineQueueRepository> queue_;
    std::optional<AppUser> user_;
};

// Rebuilt with the tenant's database, API client, offline queue and signed-in user.
extern const Provider<std::shared_ptr<ExpensesRepository>> expensesRepositoryProvider;

// The watched local expenses (watchExpenses).
extern const StreamProvider<QList<DeliveryExpense>> offlineExpensesProvider;

} // namespace dovrenta
