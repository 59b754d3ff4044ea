#pragma once

#include "core/api/api_envelope.h"
#include "core/database/local_write_journal.h"
#include "core/database/tables/queued_api_actions.h"
#include "core/offline/offline_queue_notes.h"
#include "core/offline/queued_record.h"
#include "core/offline/replay_scheduler.h"
#include "core/state/stream.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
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

// A queued write as the screens list it.
struct QueuedWrite {
    QString id;
    QString method;
    QString path;
    QDateTime createdAt;
    // None for writes queued before owners were noted: nobody sends them.
    std::optional<QueueOwner> owner;
    // The service refused it for good (or the create of its record), or it
    // was held back because the file it uploads cannot be read.
    bool refused = false;
    QString lastError;
    // What the write concerns, and what a delivery collected.
    QueuedRecord record;
    std::optional<QueuedCollection> collection;
    // Held back: its file (a proof photo) cannot be read on this device. It
    // goes without the file once the user says so (sendWithoutFile).
    bool fileUnreadable = false;

    bool operator==(const QueuedWrite&) const = default;
};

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
    // the write (the method upper-cased, the body as JSON text), queued by
    // `owner`, in one transaction: when either fails, neither is kept and the
    // error passes on. Then waits for a replay pass that sees the write. A
    // pass that ends for lack of a connection or of a session is not an error
    // here. Fails with code 212 for the demo restaurant, storing nothing.
    // `createsTemporaryId`: the write creates the record held locally under that id.
    // `writeId`: the write's id and idempotency key, a new one when empty; a
    // write that was sent already under a key (and whose answer was lost) is
    // queued under that key, so that the service applies it at most once.
    QCoro::Task<> enqueue(QueueOwner owner, LocalWrite localWrite, QString method, QString path,
        Json body = Json::object(), QString createsTemporaryId = {}, QString writeId = {});

    // Stores the write queued with its local change, as `enqueue` does, and
    // sends it at once under its key while no pass sends it. Once its answer
    // is read the row goes: on success, answering the answer's data (null
    // when it carried none); on a refusal for good that `waits` (may be
    // empty) does not accept, with `restore` in the same transaction, the
    // error passing on. A write that a replay would keep
    // (offline_retry::failedSendOf), or that `waits` accepts, stays queued
    // for the passes, and the call ends as `enqueue` does, answering none.
    // Killed at any moment
    // before its answer is stored, the write stays queued, and a pass of the
    // next start sends it under the same key.
    QCoro::Task<std::optional<Json>> enqueueAndSend(QueueOwner owner, LocalWrite localWrite,
        LocalWrite restore, QString method, QString path, Json body, QString createsTemporaryId,
        std::function<bool(int code)> waits);

    // One pass over the writes that `owner` queued, in `owner`'s session (the
    // others wait for their member); it ends early when that session ends.
    // Fails with the AppApiException that ended it (code 900: no usable
    // answer; 210 or 211: the session ended, the write left as it was), or
    // with any error that is not an AppApiException.
    QCoro::Task<> replay(QueueOwner owner, bool prioritizeFailed = false);
    // The same over every write of `owner` that the service has not refused
    // for good, whatever its wait: for the moment the service answers again,
    // since the waits between attempts only spare a service that cannot be reached.
    QCoro::Task<> replayUnrefused(QueueOwner owner);

    // How many writes are queued, whatever their state.
    QCoro::Task<qint64> pendingCount() const;
    // How many queued writes hold the pulls of the member `ownerId` back: the
    // member's own that the service has not refused for good. Writes of
    // others cannot go out in this session and hold nothing back.
    QCoro::Task<qint64> blockingCount(QString ownerId) const;
    // Every queued write, in replay order, now and after every change.
    QCoro::Task<QList<QueuedWrite>> queuedWrites() const;
    Stream<QList<QueuedWrite>> watchQueuedWrites() const;
    // Drops the writes for good, with the writes that wait for a record one
    // of them creates and the local rows of such records.
    QCoro::Task<> discard(QSet<QString> rowIds);
    // The writes among `rowIds` held back because their file cannot be read
    // go without it at the next pass; the others stay as they are.
    QCoro::Task<> sendWithoutFile(QSet<QString> rowIds);
    // Withdraws the queued create of the record made on this device under
    // `temporaryId`, with the queued writes whose path names the record, and
    // runs `localWrite`, in one transaction: the service never makes the
    // record. False, changing nothing, when no create of the record waits in
    // the queue, or when a pass is sending it now: a write of the record
    // queued then goes out after it, under the service's id.
    QCoro::Task<bool> withdrawTemporaryRecord(QString temporaryId, LocalWrite localWrite);
    // The number of writes the service has not refused for good (of every
    // member), now and after every change of the table.
    Stream<int> watchPendingCount() const;
    // The rows an automatic pass would skip (waiting out their back-off, or
    // exhausted), counted whenever the table changes.
    Stream<int> watchFailedCount() const;

    // The id that the record created on this device under `id` goes by now:
    // the service's once its queued create went through, else `id`. A write
    // of a record from a screen opened before that names it by this id.
    QCoro::Task<QString> currentId(QString id) const;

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

    ReplayScheduler::Pass passFunction(QueueOwner owner);
    // Stores `row`, queued by `owner`, with its local change in one transaction.
    QCoro::Task<> store(
        QueuedApiAction row, QueueOwner owner, LocalWrite localWrite, QString createsTemporaryId);
    // Waits for a pass that sees the rows stored so far; a pass that ends for
    // lack of a connection or of a session is no failure here.
    QCoro::Task<> awaitPass(QueueOwner owner);
    // Sends a queued write under its key. A write that carries a file (a
    // photo) uploads it first, under a key of its own, and stores the body
    // with the file's address before it is sent: every later send carries
    // that address. Throws queued_upload::UnreadableFile, sending nothing,
    // when the file cannot be read.
    QCoro::Task<ApiEnvelope<Json>> request(QueuedApiAction row, QString path, Json body, bool silent);
    // Holds the write back for the user's word: its file cannot be read.
    QCoro::Task<> holdForUnreadableFile(QString rowId, QString error);
    QCoro::Task<> runPass(QueueOwner owner, ReplayScope scope);
    // `writing`: the write's records in the write journal, which the awaiting pass holds.
    QCoro::Task<SendOutcome> send(
        QueuedApiAction row, QString path, Json body, LocalWriteJournal::Writing& writing);

    std::shared_ptr<LocalDatabase> database_;
    std::shared_ptr<ApiClient> api_;
    std::shared_ptr<SecureTokenStorage> tokens_;
    std::shared_ptr<ReplayScheduler> scheduler_;
    // By temporary id: the records whose queued create a pass is sending now,
    // and those whose queued writes were withdrawn (or are being), which a
    // pass that read its rows before still holds and must not send.
    QSet<QString> sendingCreates_;
    QSet<QString> withdrawn_;
    // Rows that enqueueAndSend sends now, and those it dropped since the
    // current pass read its rows, which that pass may hold still: no pass
    // sends them.
    QSet<QString> sendingAtOnce_;
    QSet<QString> answeredAtOnce_;
};

} // namespace dovrenta
