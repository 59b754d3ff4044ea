/*
 * Keeps the staff's expenses in the local table and exchanges them with the service. Screens read
 * only the table, through watchExpenses(); syncExpenses() and addExpense() write to it, and the
 * stream passes the change on. A new expense is written locally under a temporary id before the
 * service has answered, and that id links the row, its undo step and the queued write. The
 * providers at the end build the repository for the current database, client, queue and user.
 */
#include "features/expenses/data/expenses_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_client_provider.h"
#include "core/api/api_messages.h"
#include "core/api/app_api_exception.h"
#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"
#include "core/feedback/app_feedback.h"
#include "core/offline/local_first_write.h"
#include "core/offline/offline_queue_providers.h"
#include "core/offline/service_pull.h"
#include "core/offline/temporary_id.h"
#include "core/utils/format_error.h"
#include "core/utils/iso_date_time.h"
#include "core/utils/listed_records.h"
#include "features/auth/application/auth_controller.h"

namespace dovrenta {

ExpensesRepository::ExpensesRepository(std::shared_ptr<LocalDatabase> database,
    std::shared_ptr<ApiClient> api, std::shared_ptr<OfflineQueueRepository> queue,
    std::optional<AppUser> user)
    : database_(std::move(database))
    , api_(std::move(api))
    , queue_(std::move(queue))
    , user_(std::move(user))
{ }

QList<DeliveryExpense> ExpensesRepository::expensesFromData(const Json& data)
{
    return readListAnswer<DeliveryExpense>(data, "expenses");
}

QCoro::Task<> ExpensesRepository::syncExpenses()
{
    // Holds the repository until the coroutine ends, even if the caller lets go of it while a step
    // is awaited. It requires an object owned by a shared_ptr, as the provider below creates it.
    const auto self = shared_from_this();
    auto beginning
        = ServicePull::begin(database_, queue_, user_ ? std::optional(queueOwnerOf(*user_)) : std::nullopt);
    // Has to finish before the request goes out: a list fetched earlier could lack expenses whose
    // queued writes were still waiting.
    const ServicePull pull = co_await std::move(beginning);
    auto fetching = api_->pull<QList<DeliveryExpense>>(
        QStringLiteral("/expenses"), &ExpensesRepository::expensesFromData);
    // A failed request or an unreadable list throws here, before any local row is touched.
    const ApiEnvelope<QList<DeliveryExpense>> answer = co_await std::move(fetching);
    std::vector<LocalExpensesCompanion> rows;
    QSet<QString> listed;
    for (const DeliveryExpense& expense : *answer.data) {
        rows.push_back(expenseToLocal(expense));
        listed.insert(expense.id);
    }
    // Rows the service no longer lists are deleted and the listed ones stored in one step. An
    // empty answer therefore clears every row the guard does not keep.
    auto storing = pull.store([rows, listed](sql::Session& session, const PullGuard& guard) {
        guard.deleteUnlisted<LocalExpenses>(session, listed);
        for (const LocalExpensesCompanion& row : rows) {
            guard.store(session, row);
        }
    });
    co_await std::move(storing);
}

// The temporary id and the names are not part of the body. The order and the notes are left out
// entirely when absent, while the creator's key is always there.
Json ExpensesRepository::expenseBody(const DeliveryExpense& expense)
{
    Json body { { "agent_id", expense.agentId.toStdString() },
        { "created_by_user_id", json::optionalText(expense.createdByUserId) },
        { "expense_type", expenseTypeName(expense.expenseType).toStdString() }, { "amount", expense.amount },
        // Local wall-clock time without a zone, as the service reads it.
        { "expense_date", toIsoString(expense.expenseDate.toLocalTime()).toStdString() } };
    if (expense.orderId) {
        body["order_id"] = expense.orderId->toStdString();
    }
    if (expense.notes) {
        body["notes"] = expense.notes->toStdString();
    }
    return body;
}

// The draft is taken by value because the coroutine may outlive the caller's variables. Both
// refusals come before the id is made, and like other failures they reach the caller when the task
// is awaited.
QCoro::Task<DeliveryExpense> ExpensesRepository::addExpense(ExpenseDraft draft)
{
    const auto self = shared_from_this();
    // Refused here as the service would refuse it, and shown as the HTTP layer shows a refusal.
    const auto refuse = [](const QString& message, int code) {
        AppFeedback().showError(message);
        return AppApiException(message, code);
    };
    if (!user_) {
        throw refuse(api_messages::loginExpired(), app_error_code::notSignedIn);
    }
    // Booking for oneself needs no permission; only a different agent id leads to the check.
    if (draft.agentId != user_->id && !user_->hasPermission(expensesForOthersPermission)) {
        throw refuse(api_messages::noPermission(), app_error_code::forbidden);
    }
    // Paise become the amount in whole units with a fraction: 12550 gives 125.5. The conversion to
    // double comes before the division, since integer division would give 125.
    const DeliveryExpense expense { .id = makeTemporaryId(u"expense"),
        .agentId = draft.agentId,
        .createdByUserId = user_->id,
        .createdByUserName = user_->name,
        .ownerUserName = draft.ownerUserName,
        .orderId = draft.orderId,
        .expenseType = draft.expenseType,
        .amount = double(draft.amountPaise) / 100,
        .expenseDate = draft.expenseDate,
        .notes = draft.notes };
    const LocalExpensesCompanion row = expenseToLocal(expense);
    // apply and restore are a pair: one stores the row, the other deletes it by the same temporary
    // id. Both hold copies of what they need, so they do not depend on the local variables here.
    LocalFirstWrite write { .method = QStringLiteral("POST"),
        .path = QStringLiteral("/expenses"),
        .body = expenseBody(expense),
        .apply = [row](sql::Session& session) { session.upsert(row); },
        .restore
        = [id = expense.id](sql::Session& session) { session.deleteWhere(LocalExpenses::id.equals(id)); },
        .createsTemporaryId = expense.id };
    auto writing = writeLocalFirst(database_, api_, queue_, queueOwnerOf(*user_), std::move(write));
    const LocalFirstOutcome outcome = co_await std::move(writing);
    // When the service's copy is kept, it is read by the same fromJson() as a synced expense and
    // stored through the same expenseToLocal(), so both paths give equal rows.
    auto keeping = keepServiceCopy<DeliveryExpense>(database_, expense, outcome, true,
        &DeliveryExpense::fromJson,
        [](sql::Session& session, const DeliveryExpense& stored) { session.upsert(expenseToLocal(stored)); });
    co_return co_await std::move(keeping);
}

// The table's rows are converted anew for each emission, and an empty table gives an empty list.
// Expenses with the same date have no fixed order among themselves.
Stream<QList<DeliveryExpense>> ExpensesRepository::watchExpenses() const
{
    return database_->localExpenses()
        .select()
        .orderBy(LocalExpenses::expenseDate, sql::SortOrder::Descending)
        .stream()
        .map([](const std::vector<LocalExpense>& rows) {
            QList<DeliveryExpense> expenses;
            for (const LocalExpense& row : rows) {
                expenses.append(expenseFromLocal(row));
            }
            return expenses;
        });
}

// Because all four are watched, a new sign-in or database gives a new repository. A task still
// running on the old one finishes with the old database and user.
const Provider<std::shared_ptr<ExpensesRepository>> expensesRepositoryProvider { "expensesRepositoryProvider",
    [](Ref& ref) {
        return std::make_shared<ExpensesRepository>(ref.watch(localDatabaseProvider),
            ref.watch(apiClientProvider), ref.watch(offlineQueueRepositoryProvider),
            ref.watch(authControllerProvider));
    } };

// Watches the repository too, so the stream is taken from the new one after a rebuild.
const StreamProvider<QList<DeliveryExpense>> offlineExpensesProvider { "offlineExpensesProvider",
    [](Ref& ref) { return ref.watch(expensesRepositoryProvider)->watchExpenses(); } };

} // namespace dovrenta
