/*
 * Keeps the stored queue and its notes in step. A write lives as a row of queued_api_actions,
 * while local_settings holds a note for the row, a key leading from a temporary id to the row that
 * creates its record, and one map from temporary ids to the service's ids. insert adds a write,
 * rowsOfPass picks what a pass may send, and markTried, holdForUnreadableFile or markSent records
 * what came of it. Apart from storeSentBody, which touches no note, each exported function opens a
 * transaction and adopts the legacy notes before it reads others, so rows and notes change
 * together.
 */
#include "core/offline/offline_queue_store.h"

#include "core/database/local_database.h"
#include "core/database/sql/session.h"
#include "core/offline/offline_retry_policy.h"
#include "core/offline/queued_record.h"
#include "core/offline/queued_upload.h"
#include "core/offline/queued_write_references.h"
#include "core/offline/temporary_record_rekey.h"

#include <algorithm>
#include <chrono>

namespace dovrenta::offline_queue_store {

namespace {

QString text(std::string_view latin1)
{
    return QString::fromLatin1(latin1);
}

// The first text after every text that starts with `prefix`.
QString pastPrefix(std::string_view prefix)
{
    // Meant for the range `key >= prefix AND key < bound`: the prefix "ab:" gives the bound "ab;",
    // because ';' follows ':'. The prefix must not be empty, since its last character is raised.
    QString bound = text(prefix);
    bound.back() = QChar(bound.back().unicode() + 1);
    return bound;
}

// None means that no row has the key, which differs from a stored empty text. adoptLegacyNotes and
// withdrawRecord rely on the difference.
std::optional<QString> setting(sql::Session& session, const QString& key)
{
    const auto stored = session.getSingle(sql::Query<LocalSetting>().where(LocalSettings::key.equals(key)));
    return stored ? std::optional<QString>(stored->value) : std::nullopt;
}

void store(sql::Session& session, const QString& key, const QString& value)
{
    session.upsert(LocalSettingsCompanion::insert(key, value));
}

void forget(sql::Session& session, const QStringList& keys)
{
    if (!keys.isEmpty()) {
        session.deleteWhere(LocalSettings::key.isIn(keys));
    }
}

// A row without a note is read as the note of an empty text, just as entries() reads a NULL from
// its join, so callers need no check of their own.
QueueRowNote rowNote(sql::Session& session, const QString& rowId)
{
    return QueueRowNote::fromText(setting(session, offline_queue_keys::rowNote(rowId)).value_or(QString()));
}

void storeRowNote(sql::Session& session, const QString& rowId, const QueueRowNote& note)
{
    store(session, offline_queue_keys::rowNote(rowId), note.toText());
}

// The map outlives the queue row that led to a pair: markSent stores the pair after it deletes the
// row, for writes that still arrive under the temporary id.
ResolvedTemporaryIds resolvedIds(sql::Session& session)
{
    return ResolvedTemporaryIds::fromText(
        setting(session, text(offline_queue_keys::resolved)).value_or(QString()));
}

// Writes the notes that earlier versions kept in one object under a key of
// each row, and drops that object.
void adoptLegacyNotes(sql::Session& session)
{
    const QString legacyKey = text(offline_queue_keys::legacyNotes);
    const std::optional<QString> legacy = setting(session, legacyKey);
    // Once the legacy object is gone, this one lookup is all that the call costs, so it can open
    // each transaction.
    if (!legacy) {
        return;
    }
    const LegacyQueueNotes notes = LegacyQueueNotes::fromText(*legacy);
    for (auto it = notes.rows.cbegin(); it != notes.rows.cend(); ++it) {
        storeRowNote(session, it.key(), *it);
        // In the legacy object the temporary id stands only inside the row's note. Without a key
        // of its own, awaitedAmong and withdrawRecord would not find the create.
        if (!it->creates.isEmpty()) {
            store(session, offline_queue_keys::create(it->creates), it.key());
        }
    }
    // Starts from the legacy pairs and notes the stored ones on top, so that the merged text can
    // replace the stored one without losing either set.
    ResolvedTemporaryIds resolved = notes.resolved;
    const ResolvedTemporaryIds stored = resolvedIds(session);
    for (const auto& [temporaryId, serverId] : stored.entries()) {
        resolved.note(temporaryId, serverId);
    }
    if (!resolved.entries().isEmpty()) {
        store(session, text(offline_queue_keys::resolved), resolved.toText());
    }
    // Dropped last, in the caller's transaction: if a step before fails, the object is still there
    // to be adopted the next time.
    forget(session, QStringList { legacyKey });
}

// The queue's columns and the row's note, in replay order.
const QByteArray selectWithNotes = "SELECT q.*, n.value AS queue_note FROM queued_api_actions AS q "
                                   "LEFT JOIN local_settings AS n ON n.key = ? || q.id";
// Rows created within the same second tie on created_at. Comparing the length before the text then
// puts an id "9" ahead of "10", which plain text order would reverse.
const QByteArray replayOrder = " ORDER BY q.created_at, length(q.id), q.id";

// Rows whose back-off has passed, one test per retry count that has a wait:
// the row was last tried no later than that wait before now.
QByteArray dueCondition()
{
    // Each `?` here takes its value from dueParams by position: the limit first, then a count and
    // a time per step. With an exhaustedCount of 3 that makes five values, so both loops must keep
    // the same bounds and order. A row without a failure, or without a time of its last try, is
    // due at once.
    QByteArray condition = " WHERE q.retry_count < ? AND (q.retry_count < 1 OR q.last_tried_at IS NULL";
    for (qint64 count = 1; count < offline_retry::exhaustedCount; ++count) {
        condition += " OR (q.retry_count = ? AND q.last_tried_at <= ?)";
    }
    return condition + ')';
}

std::vector<sql::Param> dueParams(const QDateTime& now)
{
    std::vector<sql::Param> params;
    params.emplace_back(offline_retry::exhaustedCount);
    for (qint64 count = 1; count < offline_retry::exhaustedCount; ++count) {
        // value() throws when there is no wait, so offline_retry must give one for each count from
        // 1 up to, but not including, exhaustedCount.
        const qint64 wait = std::chrono::milliseconds(offline_retry::waitAfter(count).value()).count();
        // Dates are stored in whole seconds.
        params.emplace_back(count);
        // With now at 100500 ms and a wait of 30000 ms the limit is 70500 / 1000 = 70: a row last
        // tried in second 70 is due, one tried in second 71 is not.
        params.emplace_back((now.toMSecsSinceEpoch() - wait) / 1000);
    }
    return params;
}

std::vector<Entry> entries(sql::Session& session, const QByteArray& condition, std::vector<sql::Param> params)
{
    // The join's `?` stands before those of the condition in the SQL text, so the prefix must be
    // the first value.
    params.insert(params.begin(), text(offline_queue_keys::rowPrefix));
    std::vector<Entry> found;
    session.query(
        { selectWithNotes + condition + replayOrder, std::move(params), QueuedApiActions::tableName },
        [&](sql::Cursor& cursor) {
            const auto indexes = sql::locateColumns<QueuedApiActions>(cursor);
            // The LEFT JOIN keeps rows that have no note; their queue_note is NULL and is read as
            // an empty text.
            const int note = cursor.indexOf("queue_note");
            while (cursor.next()) {
                found.push_back({ sql::readRow<QueuedApiAction>(cursor, indexes),
                    QueueRowNote::fromText(cursor.isNull(note) ? QString() : cursor.text(note)) });
            }
        });
    return found;
}

// Drops the notes under `prefix` whose row is gone; `rowIdOf` is the SQL
// expression that gives a note's row.
void dropOrphanedNotes(sql::Session& session, std::string_view prefix, const QByteArray& rowIdOf)
{
    // `rowIdOf` becomes part of the SQL text, so it must be a fixed expression and not a value
    // from data. The two bounds serve both the count and the delete.
    const QByteArray orphaned = " FROM local_settings WHERE key >= ? AND key < ? AND " + rowIdOf
        + " NOT IN (SELECT id FROM queued_api_actions)";
    const std::vector<sql::Param> bounds { text(prefix), pastPrefix(prefix) };
    qint64 count = 0;
    session.query({ "SELECT count(*)" + orphaned, bounds, LocalSettings::tableName },
        [&](sql::Cursor& cursor) { count = cursor.next() ? cursor.integer(0) : 0; });
    // Counting first keeps a plain read of the queue from issuing a DELETE when there is nothing
    // to drop.
    if (count > 0) {
        session.execute({ "DELETE" + orphaned, bounds, LocalSettings::tableName, true });
    }
}

// Text that does not parse, or that holds something other than an object, such as "[1]", becomes
// an empty object, so callers can treat the result as an object.
Json bodyOf(const QString& text)
{
    std::optional<Json> body = json::parse(text.toUtf8());
    return body && body->is_object() ? std::move(*body) : Json::object();
}

// The queued rows other than `except` that name `recordId`: SQLite finds the
// rows whose text holds it, the references reader those that name it.
std::vector<QueuedApiAction> rowsNaming(sql::Session& session, const QString& recordId, const QString& except)
{
    std::vector<QueuedApiAction> naming;
    // instr is only a coarse filter: a search for "tmp-1" also finds "tmp-12", which namesIn then
    // rules out. The rows are collected before they are returned, so callers may update the table
    // while they go through them.
    session.query({ "SELECT * FROM queued_api_actions WHERE id <> ? AND (instr(path, ?) > 0 OR "
                    "instr(body_json, ?) > 0)",
                      { except, recordId, recordId }, QueuedApiActions::tableName },
        [&](sql::Cursor& cursor) {
            const auto indexes = sql::locateColumns<QueuedApiActions>(cursor);
            while (cursor.next()) {
                QueuedApiAction row = sql::readRow<QueuedApiAction>(cursor, indexes);
                if (queued_write_references::namesIn(row.path, bodyOf(row.bodyJson)).contains(recordId)) {
                    naming.push_back(std::move(row));
                }
            }
        });
    return naming;
}

// Points every queued row that names `from` at `to`.
void rewriteRows(sql::Session& session, const QString& from, const QString& to)
{
    for (QueuedApiAction& row : rowsNaming(session, from, QString())) {
        Json body = bodyOf(row.bodyJson);
        queued_write_references::replace(row.path, body, from, to);
        // Only the path and the body are set: the row keeps its retry count, its last error and
        // its place in the order.
        QueuedApiActionsCompanion changed;
        changed.path = row.path;
        changed.bodyJson = QString::fromStdString(json::dump(body));
        session.update(QueuedApiActions::id.equals(row.id), changed);
    }
}

// The names among `names`, other than `own`, of records whose create waits in the queue.
QSet<QString> awaitedAmong(sql::Session& session, const QSet<QString>& names, const QString& own)
{
    QSet<QString> awaited;
    for (const QString& name : names) {
        // A create may name the record it makes. Without this test it would wait for itself and
        // never go out.
        if (name == own) {
            continue;
        }
        bool waits = false;
        // The join asks for the row as well as the key, because a create key whose row is gone is
        // swept only in read() and must not hold other writes back.
        session.query({ "SELECT 1 FROM local_settings AS c JOIN queued_api_actions AS q ON q.id = c.value "
                        "WHERE c.key = ?",
                          { offline_queue_keys::create(name) }, LocalSettings::tableName },
            [&](sql::Cursor& cursor) { waits = cursor.next(); });
        if (waits) {
            awaited.insert(name);
        }
    }
    return awaited;
}

} // namespace

std::vector<Entry> read(sql::Session& session)
{
    return session.transaction([](sql::Session& session) {
        // Adoption comes before the sweep, so that adopted notes whose row no longer exists are
        // dropped in the same call.
        adoptLegacyNotes(session);
        const auto rowPrefixLength = QByteArray::number(qsizetype(offline_queue_keys::rowPrefix.size()));
        // A row note has its row's id in the key, behind the prefix; substr counts from 1, so a
        // prefix of 4 characters puts the id at position 5. A create key has the row's id as its
        // value instead.
        dropOrphanedNotes(session, offline_queue_keys::rowPrefix, "substr(key, " + rowPrefixLength + " + 1)");
        dropOrphanedNotes(session, offline_queue_keys::createPrefix, "value");
        return entries(session, {}, {});
    });
}

// Picks the unrefused rows queued by `ownerId`, for a due pass only those whose back-off is over.
// Each comes with the temporary ids whose creates must go through before it.
std::vector<PassEntry> rowsOfPass(
    sql::Session& session, const QString& ownerId, ReplayScope scope, const QDateTime& now)
{
    return session.transaction([&](sql::Session& session) {
        adoptLegacyNotes(session);
        const bool dueOnly = scope == ReplayScope::due;
        const bool prioritizeFailed = scope == ReplayScope::all;
        std::vector<PassEntry> chosen;
        // The SQL condition only narrows the rows of a due pass; canReplayAutomatically has the
        // last word on each of them. The other scopes read the whole queue.
        for (Entry& entry :
            dueOnly ? entries(session, dueCondition(), dueParams(now)) : entries(session, {}, {})) {
            // A write that the service refused for good is over: no pass sends it again.
            const bool sent
                = !entry.note.refused && (!dueOnly || offline_retry::canReplayAutomatically(entry.row, now));
            // A row without a noted owner matches no member, so it is passed over in each scope.
            if (!entry.note.owner || entry.note.owner->id != ownerId || !sent) {
                continue;
            }
            const QSet<QString> names
                = queued_write_references::namesIn(entry.row.path, bodyOf(entry.row.bodyJson));
            QSet<QString> awaits = awaitedAmong(session, names, entry.note.creates);
            chosen.push_back({ std::move(entry.row), entry.note.creates, std::move(awaits) });
        }
        // The partition is stable, so both groups keep the replay order: rows A, B, C, D with
        // retry counts 0, 2, 0, 1 come out as B, D, A, C. A write that moves ahead of its create
        // still lists it in `awaits`.
        if (prioritizeFailed) {
            std::stable_partition(chosen.begin(), chosen.end(),
                [](const PassEntry& entry) { return entry.row.retryCount > 0; });
        }
        return chosen;
    });
}

// Changes `path` and `body` in place, and answers whether they still name a record whose create is
// queued.
bool prepareWrite(sql::Session& session, QString& path, Json& body)
{
    return session.transaction([&](sql::Session& session) {
        adoptLegacyNotes(session);
        // Kept in a local variable so that whatever entries() refers to lives as long as the loop.
        const ResolvedTemporaryIds resolved = resolvedIds(session);
        for (const auto& [temporaryId, serverId] : resolved.entries()) {
            queued_write_references::replace(path, body, temporaryId, serverId);
        }
        // Checked after the replacement, so an id the service has already answered for no longer
        // counts. The write is not queued yet, hence no record of its own to leave out.
        return !awaitedAmong(session, queued_write_references::namesIn(path, body), QString()).isEmpty();
    });
}

QString currentId(sql::Session& session, const QString& id)
{
    return session.transaction([&](sql::Session& session) {
        adoptLegacyNotes(session);
        const ResolvedTemporaryIds resolved = resolvedIds(session);
        for (const auto& [temporaryId, serverId] : resolved.entries()) {
            if (temporaryId == id) {
                return serverId;
            }
        }
        // An id that is not in the map comes back unchanged, be it the service's own or a
        // temporary one whose create still waits.
        return id;
    });
}

QueuedRecords queuedRecords(sql::Session& session)
{
    return session.transaction([](sql::Session& session) {
        adoptLegacyNotes(session);
        QueuedRecords records;
        for (const Entry& entry : entries(session, {}, {})) {
            // Sorted by row, not by record: a record with one refused write and another still to
            // go out appears in both `refused` and `awaited`.
            if (entry.note.refused) {
                if (!entry.note.creates.isEmpty()) {
                    records.refusedCreates.insert(entry.note.creates);
                }
                for (const QString& record :
                    queued_write_references::recordsWritten(entry.row.path, entry.note.creates)) {
                    records.refused.insert(record);
                }
                continue;
            }
            for (const QString& record :
                queued_write_references::recordsWritten(entry.row.path, entry.note.creates)) {
                records.awaited.insert(record);
            }
        }
        return records;
    });
}

void settleReplayedRecords(sql::Session& session)
{
    session.transaction([](sql::Session& session) {
        adoptLegacyNotes(session);
        // Passes on every pair in the map, not just those that the latest pass added.
        settleTemporaryRecords(session, resolvedIds(session).entries());
    });
}

void insert(
    sql::Session& session, QueuedApiAction row, const QString& createsTemporaryId, const QueueOwner& owner)
{
    session.transaction([&](sql::Session& session) {
        adoptLegacyNotes(session);
        Json body = bodyOf(row.bodyJson);
        bool rewritten = false;
        // The create may have gone through after the caller prepared this write. rewriteRows ran
        // then, before this row existed, so the ids must be replaced here.
        const ResolvedTemporaryIds resolved = resolvedIds(session);
        for (const auto& [temporaryId, serverId] : resolved.entries()) {
            // The call stands left of `||` so that it runs for each pair, even after an earlier
            // one has already changed something.
            rewritten = queued_write_references::replace(row.path, body, temporaryId, serverId) || rewritten;
        }
        // When no id was replaced, the body text is stored as it was given.
        if (rewritten) {
            row.bodyJson = QString::fromStdString(json::dump(body));
        }
        session.insert(
            QueuedApiActionsCompanion::insert(row.id, row.method, row.path, row.bodyJson, row.createdAt));
        // Its record is named as it is known now: a refusal still names it once the local row is gone.
        storeRowNote(session, row.id,
            QueueRowNote {
                createsTemporaryId, false, owner, false, queuedRecordOf(session, row.path, body).name });
        // Stored in the same transaction as the row, since this key is what makes later writes of
        // the record wait and lets withdrawRecord find the create.
        if (!createsTemporaryId.isEmpty()) {
            store(session, offline_queue_keys::create(createsTemporaryId), row.id);
        }
    });
}

void markTried(sql::Session& session, const QString& rowId, qint64 retryCount, const QString& error,
    const QDateTime& triedAt, bool refused)
{
    session.transaction([&](sql::Session& session) {
        adoptLegacyNotes(session);
        QueuedApiActionsCompanion changed;
        changed.retryCount = retryCount;
        changed.lastError = error;
        changed.lastTriedAt = triedAt;
        session.update(QueuedApiActions::id.equals(rowId), changed);
        // A failure that may be tried again ends here, with the note as it was; the new count and
        // time then decide when the row is due.
        if (!refused) {
            return;
        }
        QueueRowNote note = rowNote(session, rowId);
        note.refused = true;
        storeRowNote(session, rowId, note);
        if (note.creates.isEmpty()) {
            return;
        }
        QueuedApiActionsCompanion dependent;
        dependent.lastError = error;
        // The service will not make this record, so the rows that name it cannot go out either.
        // They take the refusal and its error, but keep their retry count and time, since they
        // were not sent themselves.
        for (const QueuedApiAction& waiting : rowsNaming(session, note.creates, rowId)) {
            QueueRowNote waitingNote = rowNote(session, waiting.id);
            waitingNote.refused = true;
            storeRowNote(session, waiting.id, waitingNote);
            session.update(QueuedApiActions::id.equals(waiting.id), dependent);
        }
    });
}

// A single statement that touches no note, so it opens no transaction. The retry count and the
// last error stay as they are.
void storeSentBody(sql::Session& session, const QString& rowId, const Json& body)
{
    QueuedApiActionsCompanion changed;
    changed.bodyJson = QString::fromStdString(json::dump(body));
    session.update(QueuedApiActions::id.equals(rowId), changed);
}

void holdForUnreadableFile(
    sql::Session& session, const QString& rowId, const QString& error, const QDateTime& triedAt)
{
    session.transaction([&](sql::Session& session) {
        adoptLegacyNotes(session);
        QueuedApiActionsCompanion changed;
        changed.lastError = error;
        changed.lastTriedAt = triedAt;
        session.update(QueuedApiActions::id.equals(rowId), changed);
        QueueRowNote note = rowNote(session, rowId);
        // `refused` keeps the passes from sending the row, and `fileUnreadable` marks it as one
        // that releaseWithoutFile may free. Unlike in markTried, the rows that wait for its record
        // are not refused, because this write can still go out.
        note.refused = true;
        note.fileUnreadable = true;
        storeRowNote(session, rowId, note);
    });
}

void releaseWithoutFile(sql::Session& session, const QSet<QString>& rowIds)
{
    session.transaction([&](sql::Session& session) {
        adoptLegacyNotes(session);
        for (const QueuedApiAction& row :
            session.get(sql::Query<QueuedApiAction>().where(QueuedApiActions::id.isIn(rowIds)))) {
            QueueRowNote note = rowNote(session, row.id);
            // Leaves alone the rows that the service itself refused, even when the caller names
            // them.
            if (!note.fileUnreadable) {
                continue;
            }
            Json body = bodyOf(row.bodyJson);
            // Called for its change to `body`, which is stored below; the result is not needed.
            queued_upload::take(body);
            QueuedApiActionsCompanion changed;
            changed.bodyJson = QString::fromStdString(json::dump(body));
            // A count of 0 makes the row due at once. The empty optionals clear their columns,
            // whereas a field left unset, as in markTried's `dependent`, keeps its value.
            changed.retryCount = 0;
            changed.lastError = std::optional<QString>();
            changed.lastTriedAt = std::optional<QDateTime>();
            session.update(QueuedApiActions::id.equals(row.id), changed);
            note.refused = false;
            note.fileUnreadable = false;
            storeRowNote(session, row.id, note);
        }
    });
}

void discard(sql::Session& session, const QSet<QString>& rowIds)
{
    session.transaction([&](sql::Session& session) {
        adoptLegacyNotes(session);
        QSet<QString> dropped;
        QStringList droppedKeys;
        QStringList pending(rowIds.cbegin(), rowIds.cend());
        // Follows the chain of creates: dropping the create of A also drops a queued create of B
        // that names A, and then the writes that name B. `dropped` ends the walk when rows name
        // each other or an id comes up twice.
        while (!pending.isEmpty()) {
            const QString rowId = pending.takeLast();
            if (dropped.contains(rowId)) {
                continue;
            }
            dropped.insert(rowId);
            droppedKeys.append(offline_queue_keys::rowNote(rowId));
            if (const QString created = rowNote(session, rowId).creates; !created.isEmpty()) {
                for (const QueuedApiAction& waiting : rowsNaming(session, created, rowId)) {
                    pending.append(waiting.id);
                }
                dropTemporaryRecord(session, created);
                droppedKeys.append(offline_queue_keys::create(created));
            }
        }
        session.deleteWhere(QueuedApiActions::id.isIn(dropped));
        // The notes go only after the walk, which reads from them which record each row creates.
        forget(session, droppedKeys);
    });
}

bool withdrawRecord(sql::Session& session, const QString& temporaryId)
{
    return session.transaction([&](sql::Session& session) {
        adoptLegacyNotes(session);
        const QString createKey = offline_queue_keys::create(temporaryId);
        const std::optional<QString> createId = setting(session, createKey);
        // The key alone does not prove that the create still waits, as it can outlive its row
        // until read() sweeps it.
        if (!createId
            || session.count(sql::Query<QueuedApiAction>().where(QueuedApiActions::id.equals(*createId)))
                == 0) {
            return false;
        }
        QStringList rowIds { *createId };
        QStringList keys { createKey, offline_queue_keys::rowNote(*createId) };
        for (const QueuedApiAction& row : rowsNaming(session, temporaryId, *createId)) {
            // With an empty body, namesIn sees the path alone: a row that names the record only in
            // its body stays queued.
            if (!queued_write_references::namesIn(row.path, Json()).contains(temporaryId)) {
                continue;
            }
            rowIds.append(row.id);
            keys.append(offline_queue_keys::rowNote(row.id));
        }
        session.deleteWhere(QueuedApiActions::id.isIn(rowIds));
        forget(session, keys);
        return true;
    });
}

void markSent(sql::Session& session, const QString& rowId, const std::optional<QString>& serverId)
{
    session.transaction([&](sql::Session& session) {
        adoptLegacyNotes(session);
        session.deleteWhere(QueuedApiActions::id.equals(rowId));
        // Read before forget() below removes the note, the only place that leads from the row to
        // its temporary id.
        const QString temporaryId = rowNote(session, rowId).creates;
        QStringList notes { offline_queue_keys::rowNote(rowId) };
        if (!temporaryId.isEmpty()) {
            notes.append(offline_queue_keys::create(temporaryId));
        }
        forget(session, notes);
        // Nothing to rename when the write created no record, when the answer gave no id, or when
        // both ids are the same.
        if (!temporaryId.isEmpty() && serverId && !serverId->isEmpty() && *serverId != temporaryId) {
            rekeyTemporaryRecord(session, temporaryId, *serverId);
            // The sent row is already deleted, so only waiting rows change: after "tmp-1" became
            // "57", a path that names "tmp-1" names "57". With the create key forgotten as well,
            // those rows no longer wait for this record.
            rewriteRows(session, temporaryId, *serverId);
            ResolvedTemporaryIds resolved = resolvedIds(session);
            // Noted for writes that come later from a screen still holding the temporary id;
            // insert, prepareWrite and currentId look it up.
            resolved.note(temporaryId, *serverId);
            store(session, text(offline_queue_keys::resolved), resolved.toText());
        }
    });
}

} // namespace dovrenta::offline_queue_store
