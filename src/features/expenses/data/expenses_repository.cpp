#include "features/expenses/data/expenses_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_client_provider.h"
#include "core/database/full_pull.h"
#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"
#include "core/offline/offline_queue_providers.h"
#include "core/utils/format_error.h"

namespace dovrenta {

ExpensesRepository::ExpensesRepository(std::shared_ptr<LocalDatabase> database,
    std::shared_ptr<ApiClient> api, std::shared_ptr<OfflineQueueRepository> queue)
    : database_(std::move(database))
    , api_(std::move(api))
    , queue_(std::move(queue))
{ }

QList<DeliveryExpense> ExpensesRepository::expensesFromData(const Json& data)
{
    if (data.is_null()) {
        return {};
    }
    if (!data.is_array()) {
        throw FormatError(QStringLiteral("Expenses must be a list."));
    }
    QList<DeliveryExpense> expenses;
    for (const Json& element : data) {
        expenses.append(DeliveryExpense::fromJson(element));
    }
    return expenses;
}

QCoro::Task<> ExpensesRepository::syncExpenses()
{
    const auto self = shared_from_this();
    const quint64 epoch = database_->sessionEpoch();
    auto fetching = api_->pull<QList<DeliveryExpense>>(
        QStringLiteral("/expenses"), &ExpensesRepository::expensesFromData);
    const ApiEnvelope<QList<DeliveryExpense>> answer = co_await std::move(fetching);
    std::vector<LocalExpensesCompanion> rows;
    QSet<QString> listed;
    for (const DeliveryExpense& expense : *answer.data) {
        rows.push_back(expenseToLocal(expense));
        listed.insert(expense.id);
    }
    auto storing = database_->writeUnlessCleared(epoch, [rows, listed](sql::Session& session) {
        full_pull::deleteUnlisted<LocalExpenses>(session, listed);
        for (const LocalExpensesCompanion& row : rows) {
            session.upsert(row);
        }
    });
    co_await std::move(storing);
}

const Provider<std::shared_ptr<ExpensesRepository>> expensesRepositoryProvider { "expensesRepositoryProvider",
    [](Ref& ref) {
        return std::make_shared<ExpensesRepository>(ref.watch(localDatabaseProvider),
            ref.watch(apiClientProvider), ref.watch(offlineQueueRepositoryProvider));
    } };

} // namespace dovrenta
