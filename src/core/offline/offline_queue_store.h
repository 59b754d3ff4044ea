#pragma once

#include "core/database/tables/queued_api_actions.h"
#include "core/offline/offline_queue_notes.h"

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
namespace dovrenta::offline_queue_store {

struct Snapshot {
    // In replay order: by creation time, and within one second by id, which
    // holds the moment of queueing in microseconds.
    std::vector<QueuedApiAction> rows;
    OfflineQueueNotes notes;
};

// Every row with the notes about them; notes of rows that are gone (the
// queue was cleared at sign-out) are dropped for good.
Snapshot read(sql::Session& session);

OfflineQueueNotes readNotes(sql::Session& session);

// Stores a new row, queued by `owner`. Ids of records whose create went
// through are replaced in its path and body by the service's first. With
// `createsTemporaryId`, the row is the create of the record held locally
// under that id.
void insert(sql::Session& session, QueuedApiAction row, const QString& createsTemporaryId, const QueueOwner& owner);

// A failed attempt: the three columns, and for a refusal for good the note.
// A refused create takes the writes of its record with it: they could only
// ever name a record that the service will not make.
void markTried(sql::Session& session, const QString& rowId, qint64 retryCount, const QString& error,
               const QDateTime& triedAt, bool refused);

// Drops the rows, the rows that wait for a record one of them creates, and
// the local rows of those records, which the service never made.
void discard(sql::Session& session, const QSet<QString>& rowIds);

// A row that went through: it and its notes go. When it created a record and
// the service named it `serverId`, the local tables and every queued row
// follow the new id.
void markSent(sql::Session& session, const QString& rowId, const std::optional<QString>& serverId);

} // namespace dovrenta::offline_queue_store
