#include "core/offline/offline_queue_store.h"

#include "core/database/local_database.h"
#include "core/database/sql/session.h"
#include "core/offline/queued_write_references.h"
#include "core/offline/temporary_record_rekey.h"

#include <algorithm>

namespace dovrenta::offline_queue_store {

namespace {

QString notesKey()
{
    return QString::fromLatin1(OfflineQueueNotes::settingsKey);
}

void writeNotes(sql::Session& session, const OfflineQueueNotes& notes)
{
    session.upsert(LocalSettingsCompanion::insert(notesKey(), notes.toText()));
}

bool replayedBefore(const QueuedApiAction& left, const QueuedApiAction& right)
{
    if (left.createdAt != right.createdAt) {
        return left.createdAt < right.createdAt;
    }
    // "queue_" and the microseconds: longer digits are a later moment.
    if (left.id.size() != right.id.size()) {
        return left.id.size() < right.id.size();
    }
    return left.id < right.id;
}

Json bodyOf(const QString& text)
{
    std::optional<Json> body = json::parse(text.toUtf8());
    return body && body->is_object() ? std::move(*body) : Json::object();
}

// Points every queued row that names `from` at `to`.
void rewriteRows(sql::Session& session, const QString& from, const QString& to)
{
    for (const QueuedApiAction& row : session.get(sql::Query<QueuedApiAction>())) {
        if (!row.path.contains(from) && !row.bodyJson.contains(from)) {
            continue;
        }
        QString path = row.path;
        Json body = bodyOf(row.bodyJson);
        if (!queued_write_references::replace(path, body, from, to)) {
            continue;
        }
        QueuedApiActionsCompanion changed;
        changed.path = path;
        changed.bodyJson = QString::fromStdString(json::dump(body));
        session.update(QueuedApiActions::id.equals(row.id), changed);
    }
}

// The ids of the queued rows other than `except` that name `recordId`.
QStringList rowsNaming(sql::Session& session, const QString& recordId, const QString& except)
{
    QStringList ids;
    for (const QueuedApiAction& row : session.get(sql::Query<QueuedApiAction>())) {
        if (row.id != except && queued_write_references::namesIn(row.path, bodyOf(row.bodyJson)).contains(recordId)) {
            ids.append(row.id);
        }
    }
    return ids;
}

} // namespace

OfflineQueueNotes readNotes(sql::Session& session)
{
    const auto stored = session.getSingle(sql::Query<LocalSetting>().where(LocalSettings::key.equals(notesKey())));
    return OfflineQueueNotes::fromText(stored ? stored->value : QString());
}

Snapshot read(sql::Session& session)
{
    return session.transaction([](sql::Session& session) {
        Snapshot snapshot{session.get(sql::Query<QueuedApiAction>()), readNotes(session)};
        std::sort(snapshot.rows.begin(), snapshot.rows.end(), replayedBefore);
        QSet<QString> ids;
        for (const QueuedApiAction& row : snapshot.rows) {
            ids.insert(row.id);
        }
        if (snapshot.notes.keepRowsOnly(ids)) {
            writeNotes(session, snapshot.notes);
        }
        return snapshot;
    });
}

void insert(sql::Session& session, QueuedApiAction row, const QString& createsTemporaryId, const QueueOwner& owner)
{
    session.transaction([&](sql::Session& session) {
        OfflineQueueNotes notes = readNotes(session);
        Json body = bodyOf(row.bodyJson);
        bool rewritten = false;
        for (const auto& [temporaryId, serverId] : notes.resolved()) {
            rewritten = queued_write_references::replace(row.path, body, temporaryId, serverId) || rewritten;
        }
        if (rewritten) {
            row.bodyJson = QString::fromStdString(json::dump(body));
        }
        session.insert(QueuedApiActionsCompanion::insert(row.id, row.method, row.path, row.bodyJson, row.createdAt));
        notes.noteOwner(row.id, owner);
        if (!createsTemporaryId.isEmpty()) {
            notes.noteCreate(row.id, createsTemporaryId);
        }
        writeNotes(session, notes);
    });
}

void markTried(sql::Session& session, const QString& rowId, qint64 retryCount, const QString& error,
               const QDateTime& triedAt, bool refused)
{
    session.transaction([&](sql::Session& session) {
        QueuedApiActionsCompanion changed;
        changed.retryCount = retryCount;
        changed.lastError = error;
        changed.lastTriedAt = triedAt;
        session.update(QueuedApiActions::id.equals(rowId), changed);
        if (refused) {
            OfflineQueueNotes notes = readNotes(session);
            notes.noteRefused(rowId);
            if (const std::optional<QString> created = notes.createdTemporaryId(rowId)) {
                QueuedApiActionsCompanion dependent;
                dependent.lastError = error;
                for (const QString& waiting : rowsNaming(session, *created, rowId)) {
                    notes.noteRefused(waiting);
                    session.update(QueuedApiActions::id.equals(waiting), dependent);
                }
            }
            writeNotes(session, notes);
        }
    });
}

void discard(sql::Session& session, const QSet<QString>& rowIds)
{
    session.transaction([&](sql::Session& session) {
        OfflineQueueNotes notes = readNotes(session);
        QSet<QString> dropped;
        QStringList pending(rowIds.cbegin(), rowIds.cend());
        while (!pending.isEmpty()) {
            const QString rowId = pending.takeLast();
            if (dropped.contains(rowId)) {
                continue;
            }
            dropped.insert(rowId);
            if (const std::optional<QString> created = notes.createdTemporaryId(rowId)) {
                pending.append(rowsNaming(session, *created, rowId));
                dropTemporaryRecord(session, *created);
            }
            notes.forgetRow(rowId);
        }
        session.deleteWhere(QueuedApiActions::id.isIn(dropped));
        writeNotes(session, notes);
    });
}

void markSent(sql::Session& session, const QString& rowId, const std::optional<QString>& serverId)
{
    session.transaction([&](sql::Session& session) {
        session.deleteWhere(QueuedApiActions::id.equals(rowId));
        OfflineQueueNotes notes = readNotes(session);
        const std::optional<QString> temporaryId = notes.createdTemporaryId(rowId);
        bool changed = notes.forgetRow(rowId);
        if (temporaryId && serverId && !serverId->isEmpty() && *serverId != *temporaryId) {
            rekeyTemporaryRecord(session, *temporaryId, *serverId);
            rewriteRows(session, *temporaryId, *serverId);
            notes.noteResolved(*temporaryId, *serverId);
            changed = true;
        }
        if (changed) {
            writeNotes(session, notes);
        }
    });
}

} // namespace dovrenta::offline_queue_store
