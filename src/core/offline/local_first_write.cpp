#include "core/offline/local_first_write.h"

#include "core/api/api_client.h"
#include "core/api/api_messages.h"
#include "core/database/local_database.h"
#include "core/offline/queued_write_references.h"
#include "core/offline/temporary_id.h"

namespace dovrenta {

namespace {

// A write of nobody who could send it later: applied locally, sent, and
// undone when it does not go through.
QCoro::Task<std::optional<Json>> sendUnqueued(std::shared_ptr<LocalDatabase> database,
    std::shared_ptr<ApiClient> api, LocalFirstWrite write, PreparedWrite prepared)
{
    if (prepared.awaitsQueuedCreate) {
        throw AppApiException(api_messages::loginExpired(), app_error_code::notSignedIn);
    }
    auto applying = database->connection().transaction(write.apply);
    co_await std::move(applying);
    std::exception_ptr failure;
    try {
        const ApiRequestOptions options { .body = prepared.body,
            .headers = { { QByteArrayLiteral("Idempotency-Key"), makeTemporaryId(u"queue").toUtf8() } } };
        auto sending = api->request<Json>(
            write.method, prepared.path, [](const Json& data) { return data; }, options);
        const ApiEnvelope<Json> answer = co_await std::move(sending);
        co_return answer.data.value_or(Json());
    } catch (...) {
        failure = std::current_exception();
    }
    auto restoring = database->connection().transaction(write.restore);
    co_await std::move(restoring);
    std::rethrow_exception(failure);
}

} // namespace

QCoro::Task<LocalFirstOutcome> writeLocalFirst(std::shared_ptr<LocalDatabase> database,
    std::shared_ptr<ApiClient> api, std::shared_ptr<OfflineQueueRepository> queue,
    std::optional<QueueOwner> owner, LocalFirstWrite write)
{
    const auto writing = std::make_shared<LocalWriteJournal::Writing>(database->writeJournal(),
        queued_write_references::recordsWritten(write.path, write.createsTemporaryId) + write.records);
    auto preparing = queue->prepareWrite(write.path, write.body);
    const PreparedWrite prepared = co_await std::move(preparing);
    try {
        if (!owner) {
            // Nobody to queue it for: it goes out only after its local change.
            auto sending = sendUnqueued(database, api, write, prepared);
            std::optional<Json> answer = co_await std::move(sending);
            co_return LocalFirstOutcome { std::move(answer), writing };
        }
        if (prepared.awaitsQueuedCreate) {
            auto queueing = queue->enqueue(
                *owner, write.apply, write.method, prepared.path, prepared.body, write.createsTemporaryId);
            co_await std::move(queueing);
            co_return LocalFirstOutcome { std::nullopt, writing };
        }
        // The local change and the queued write are stored before the send,
        // so that a kill during it leaves the write queued under its key.
        auto sending = queue->enqueueAndSend(*owner, write.apply, write.restore, write.method, prepared.path,
            prepared.body, write.createsTemporaryId, write.waitsForService);
        std::optional<Json> answer = co_await std::move(sending);
        co_return LocalFirstOutcome { std::move(answer), writing };
    } catch (...) {
        writing->undo();
        throw;
    }
}

} // namespace dovrenta
