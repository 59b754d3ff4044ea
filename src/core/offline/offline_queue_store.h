#pragma once

#include "core/database/tables/queued_api_actions.h"
#include "core/offline/offline_queue_notes.h"
#include "core/offline/replay_scheduler.h"
#include "core/utils/json.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace dovrenta::sql {
class Session;
}

// The offline queue's statements, each run on the database worker inside one
// transaction, so that a row and the notes about it always change together.
// Each reads and writes only the rows and notes it concerns, so that its cost
// does not grow with the length of the queue. Notes that earlier versions kept
// in one object are taken over by the first of them that runs.
namespace dovrenta::offline_queue_store {

// A queued row with its note.
struct Entry {
    QueuedApiAction row;
    QueueRowNote note;
};

// A row that a replay pass sends.
struct PassEntry {
    QueuedApiAction row;
    // The temporary id of the record it creates; empty when it creates none.
    QString creates;
    // The records it names whose queued create (not its own) waited when the
    // pass began.
    QSet<QString> awaits;
};

// Every row with its note, in replay order: by creation time, and within one
// second by id, which holds the moment of queueing in microseconds. Notes of
// rows that are gone (the queue was cleared at sign-out) are dropped for good.
std::vector<Entry> read(sql::Session& session);

// The rows of `ownerId` that a pass of `scope` at `now` sends, in replay
// order, never one that the service refused for good: those whose back-off
// has passed (only the rows that are due are read), or all the others, for
// `ReplayScope::all` the failed ones first.
std::vector<PassEntry> rowsOfPass(
    sql::Session& session, const QString& ownerId, ReplayScope scope, const QDateTime& now);

// What a write of `path` with `body` sends: the ids of records whose create
// went through replaced by the service's; true when it still names a record
// whose create waits in the queue.
bool prepareWrite(sql::Session& session, QString& path, Json& body);

// The id that the record created on this device under `id` goes by now: the
// service's once its queued create went through, else `id` itself.
QString currentId(sql::Session& session, const QString& id);

// What the queue knows of the local records: those that the writes the
// service has not refused for good still have to bring to it (those their
// paths name, and those they create), the temporary ids of the records
// whose create the service refused for good, and the records of every write
// it refused for good.
struct QueuedRecords {
    QSet<QString> awaited;
    QSet<QString> refusedCreates;
    QSet<QString> refused;
};
QueuedRecords queuedRecords(sql::Session& session);

// Rows of the local tables still held under the temporary id of a record
// whose queued create went through (a write made from a screen opened before
// it) take the service's id, or go beside the service's row.
void settleReplayedRecords(sql::Session& session);

// Stores a new row, queued by `owner`. Ids of records whose create went
// through are replaced in its path and body by the service's first. With
// `createsTemporaryId`, the row is the create of the record held locally
// under that id.
void insert(
    sql::Session& session, QueuedApiAction row, const QString& createsTemporaryId, const QueueOwner& owner);

// A failed attempt: the three columns, and for a refusal for good the note.
// A refused create takes the writes of its record with it: they could only
// ever name a record that the service will not make.
void markTried(sql::Session& session, const QString& rowId, qint64 retryCount, const QString& error,
    const QDateTime& triedAt, bool refused);

// Drops the rows, the rows that wait for a record one of them creates, and
// the local rows of those records, which the service never made.
void discard(sql::Session& session, const QSet<QString>& rowIds);

// Withdraws the queued create of the record held locally under `temporaryId`
// and the queued rows whose path names that record (its edits and deletes),
// with their notes, so that none of them is sent. Rows that merely mention
// the record in their body stay. False, changing nothing, when no create of
// that record waits in the queue.
bool withdrawRecord(sql::Session& session, const QString& temporaryId);

// The body a row's send takes from now on: the address of its uploaded file
// in place of the file, so that every later send under its key is the same.
void storeSentBody(sql::Session& session, const QString& rowId, const Json& body);

// A row whose file cannot be read: tried at `triedAt` with `error`, it is
// held back as a refused row is, until it is let go without its file.
void holdForUnreadableFile(
    sql::Session& session, const QString& rowId, const QString& error, const QDateTime& triedAt);

// The held rows among `rowIds` go out without their files at the next pass,
// as rows never tried; the others stay as they are.
void releaseWithoutFile(sql::Session& session, const QSet<QString>& rowIds);

// A row that went through: it and its notes go. When it created a record and
// the service named it `serverId`, the local tables and every queued row
// that names the record follow the new id.
void markSent(sql::Session& session, const QString& rowId, const std::optional<QString>& serverId);

} // namespace dovrenta::offline_queue_store
