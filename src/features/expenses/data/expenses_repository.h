#pragma once

#include "core/state/providers.h"
#include "features/expenses/data/delivery_expense.h"

#include <QCoroTask>
#include <QList>

#include <memory>

namespace dovrenta {

class ApiClient;
class LocalDatabase;
class OfflineQueueRepository;

// The expenses of the staff, kept in local_expenses.
class ExpensesRepository : public std::enable_shared_from_this<ExpensesRepository> {
public:
    ExpensesRepository(std::shared_ptr<LocalDatabase> database, std::shared_ptr<ApiClient> api,
        std::shared_ptr<OfflineQueueRepository> queue);

    // GET "/expenses" (one request), reconciled with local_expenses in one
    // batch; expenses under a temporary id stay. Failures reach the caller.
    QCoro::Task<> syncExpenses();

    // A list of expense objects (null reads as none); throws FormatError otherwise.
    static QList<DeliveryExpense> expensesFromData(const Json& data);

private:
    std::shared_ptr<LocalDatabase> database_;
    std::shared_ptr<ApiClient> api_;
    std::shared_ptr<OfflineQueueRepository> queue_;
};

// Rebuilt with the tenant's database, API client and offline queue.
extern const Provider<std::shared_ptr<ExpensesRepository>> expensesRepositoryProvider;

} // namespace dovrenta
