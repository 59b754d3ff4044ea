#pragma once

#include "core/database/tables/queued_api_actions.h"
#include "core/offline/replay_scheduler.h"
#include "core/state/stream.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace dovrenta::sql {
class Session;
}

namespace dovrenta {

class ApiClient;
class LocalDatabase;
class SecureTokenStorage;

// A write that a repository is about to send, with the ids of records
// created on this device replaced by the service's ids where the service
// has named them already.
struct PreparedWrite {
    QString path;
    Json body;
    // The write names a record whose create still waits in the queue: send
    // nothing now, queue it; it goes out after the create, under the
    // service's id.
    bool awaitsQueuedCreate = false;
};

// The durable queue of API writes that did not reach the service, over the
// table queued_api_actions: replayed oldest first, with a wait between
// attempts that grows with the failures (offline_retry_policy.h).
//
// Records created on this device live under a temporary id until the service
// names them. A repository queues the create of such a record with its
// temporary id; when the create goes through, the local row and every local
// reference take the service's id, and every queued write of the record is
// pointed at it. Writes of the record wait in the queue until then.
class OfflineQueueRepository : public std::enable_shared_from_this<OfflineQueueRepository> {
public:
    OfflineQueueRepository(std::shared_ptr<LocalDatabase> database, std::shared_ptr<ApiClient> api,
                           std::shared_ptr<SecureTokenStorage> tokens, std::shared_ptr<ReplayScheduler> scheduler);

    // The change of the local tables that a queued write mirrors. It runs on
    // the database worker, so it may use only values it holds by copy.
    using LocalWrite = std::function<void(sql::Session&)>;

    // Runs `localWrite` (none: the write changes nothing locally) and stores
    // the write (the method upper-cased, the body as JSON text) in one
    // transaction: when either fails, neither is kept and the error passes
    // on. Then waits for a replay pass that sees the write. A pass that ends
    // for lack of a connection is not an error here. Fails with code 212 for
    // the demo restaurant, storing nothing. `createsTemporaryId`: the write
    // creates the record held locally under that id.
    QCoro::Task<> enqueue(LocalWrite localWrite, QString method, QString path, Json body = Json::object(),
        QString createsTemporaryId = {});

    // One pass over the queue. Fails with the code-900 AppApiException that
    // ended it, or with any error that is not an AppApiException.
    QCoro::Task<> replay(bool prioritizeFailed = false);

    // How many writes are queued, whatever their state.
    QCoro::Task<qint64> pendingCount() const;
    // How many queued writes hold pulls of server data back: every one but
    // those the service refused for good.
    QCoro::Task<qint64> blockingCount() const;
    // The number of rows, now and after every change of the table.
    Stream<int> watchPendingCount() const;
    // The rows an automatic pass would skip (waiting out their back-off, or
    // exhausted), counted whenever the table changes.
    Stream<int> watchFailedCount() const;

    // What a repository sends for a write of `path` with `body`.
    QCoro::Task<PreparedWrite> prepareWrite(QString path, Json body) const;

private:
    // What came of sending one queued write.
    struct SendOutcome {
        bool sent = false;
        // The id the service gave the record that the write created.
        std::optional<QString> serverId;
        // The failure that ends the pass (no usable answer).
        std::exception_ptr endOfPass;
    };

    ReplayScheduler::Pass passFunction();
    QCoro::Task<> runPass(bool prioritizeFailed);
    QCoro::Task<SendOutcome> send(QueuedApiAction row, QString path, Json body);

    std::shared_ptr<LocalDatabase> database_;
    std::shared_ptr<ApiClient> api_;
    std::shared_ptr<SecureTokenStorage> tokens_;
    std::shared_ptr<ReplayScheduler> scheduler_;
};

} // namespace dovrenta
