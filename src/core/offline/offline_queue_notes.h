#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <string_view>
#include <utility>

namespace dovrenta {

// The member of staff who queued a write: it goes out only in that member's
// session, and the others see whose changes wait.
struct QueueOwner {
    QString id;
    QString name;

    bool operator==(const QueueOwner&) const = default;
};

// What the offline queue knows of one of its rows beyond its columns, kept as
// JSON text under a local_settings key of the row's own ("offline_queue.row."
// and the row's id), so that a change of one row rewrites only its own note:
// - the temporary id of the record that a queued create makes, so that its
//   later writes wait for it and then name the service's id instead;
// - the member of staff who queued the row;
// - whether the service refused it for good: it stays queued but no longer
//   holds pulls back;
// - whether it was held back because the file it uploads cannot be read: it
//   counts as refused until it is sent without the file (or discarded);
// - the name of the record it concerns as the device knew it when the write
//   was queued (an order's number), for when the local row is gone.
// A queued create is also found by the record it makes, under
// "offline_queue.creates." and the temporary id, holding the row's id.
struct QueueRowNote {
    QString creates; // empty: the row creates no record
    bool refused = false;
    std::optional<QueueOwner> owner; // none for rows queued before owners were noted
    bool fileUnreadable = false;
    QString recordName; // empty: none was known

    // Text that is not a note object reads as the empty note.
    static QueueRowNote fromText(const QString& text);
    QString toText() const;

    bool operator==(const QueueRowNote&) const = default;
};

// The service's ids of the latest records whose create went through, for
// writes queued right after it under the temporary id; kept under one key.
class ResolvedTemporaryIds {
public:
    // How many resolved temporary ids are remembered.
    static constexpr qsizetype limit = 200;

    static ResolvedTemporaryIds fromText(const QString& text);
    QString toText() const;

    void note(const QString& temporaryId, const QString& serverId);
    // Temporary id and service id, oldest first.
    const QList<std::pair<QString, QString>>& entries() const { return entries_; }

    bool operator==(const ResolvedTemporaryIds&) const = default;

private:
    QList<std::pair<QString, QString>> entries_;
};

namespace offline_queue_keys {

inline constexpr std::string_view rowPrefix = "offline_queue.row.";
inline constexpr std::string_view createPrefix = "offline_queue.creates.";
inline constexpr std::string_view resolved = "offline_queue.resolved";
// Where earlier versions kept every note in one JSON object, rewritten on each change.
inline constexpr std::string_view legacyNotes = "offline_queue.notes";

QString rowNote(const QString& rowId);
QString create(const QString& temporaryId);

} // namespace offline_queue_keys

// The notes as earlier versions kept them under offline_queue_keys::legacyNotes:
// {"rows": {"<row id>": <row note>}, "resolved": {"<temporary id>": "<service id>"}}.
// Text that is not a notes object reads as no notes.
struct LegacyQueueNotes {
    QHash<QString, QueueRowNote> rows;
    ResolvedTemporaryIds resolved;

    static LegacyQueueNotes fromText(const QString& text);
};

} // namespace dovrenta
