#include "core/offline/local_first_write.h"

#include "core/api/api_client.h"
#include "core/api/api_messages.h"
#include "core/database/local_database.h"
#include "core/offline/queued_write_references.h"
#include "core/offline/temporary_id.h"

namespace dovrenta {

QCoro::Task<LocalFirstOutcome> writeLocalFirst(std::shared_ptr<LocalDatabase> database,
    std::shared_ptr<ApiClient> api, std::shared_ptr<OfflineQueueRepository> queue,
    std::optional<QueueOwner> owner, LocalFirstWrite write)
{
    const auto writing = std::make_shared<LocalWriteJournal::Writing>(database->writeJournal(),
        queued_write_references::recordsWritten(write.path, write.createsTemporaryId) + write.records);
    auto applying = database->connection().transaction(write.apply);
    co_await std::move(applying);

    auto preparing = queue->prepareWrite(write.path, write.body);
    const PreparedWrite prepared = co_await std::move(preparing);
    // The write's key: a send whose answer is lost goes into the queue under
    // it, so that the service applies the write at most once.
    const QString writeId = makeTemporaryId(u"queue");
    std::exception_ptr failure;
    bool queueIt = prepared.awaitsQueuedCreate;
    if (!queueIt) {
        try {
            const ApiRequestOptions options { .body = prepared.body,
                .headers = { { QByteArrayLiteral("Idempotency-Key"), writeId.toUtf8() } } };
            auto sending = api->request<Json>(
                write.method, prepared.path, [](const Json& data) { return data; }, options);
            const ApiEnvelope<Json> answer = co_await std::move(sending);
            co_return LocalFirstOutcome { answer.data.value_or(Json()), writing };
        } catch (const AppApiException& error) {
            failure = std::current_exception();
            queueIt = write.waitsForService(error.code());
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (queueIt && owner) {
        try {
            auto queueing = queue->enqueue(
                *owner, write.apply, write.method, write.path, write.body, write.createsTemporaryId, writeId);
            co_await std::move(queueing);
            co_return LocalFirstOutcome { std::nullopt, writing };
        } catch (...) {
            failure = std::current_exception();
        }
    }
    writing->undo();
    auto restoring = database->connection().transaction(write.restore);
    co_await std::move(restoring);
    if (!failure) {
        failure = std::make_exception_ptr(
            AppApiException(api_messages::loginExpired(), app_error_code::notSignedIn));
    }
    std::rethrow_exception(failure);
}

} // namespace dovrenta
