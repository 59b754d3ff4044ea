#pragma once

#include <QHash>
#include <QList>
#include <QSet>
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

// What the offline queue knows of its rows beyond their columns, kept as
// JSON text under one key of local_settings:
// - the temporary id of the record that a queued create makes, so that its
//   later writes wait for it and then name the service's id instead;
// - the member of staff who queued each row;
// - the rows that the service refused for good, which stay queued but no
//   longer hold pulls back;
// - the service's ids of the latest records whose create went through, for
//   writes queued right after it under the temporary id.
class OfflineQueueNotes {
public:
    static constexpr std::string_view settingsKey = "offline_queue.notes";
    // How many resolved temporary ids are remembered.
    static constexpr qsizetype resolvedLimit = 200;

    // Text that is not a notes object reads as no notes.
    static OfflineQueueNotes fromText(const QString& text);
    QString toText() const;

    void noteCreate(const QString& rowId, const QString& temporaryId);
    std::optional<QString> createdTemporaryId(const QString& rowId) const;

    void noteOwner(const QString& rowId, const QueueOwner& owner);
    // None for rows queued before owners were noted.
    std::optional<QueueOwner> owner(const QString& rowId) const;

    void noteRefused(const QString& rowId);
    bool isRefused(const QString& rowId) const;

    // True when the row had notes.
    bool forgetRow(const QString& rowId);
    // Drops the notes of rows not in `rowIds`; true when any were dropped.
    bool keepRowsOnly(const QSet<QString>& rowIds);

    void noteResolved(const QString& temporaryId, const QString& serverId);
    // Temporary id and service id, oldest first.
    const QList<std::pair<QString, QString>>& resolved() const { return resolved_; }

    bool operator==(const OfflineQueueNotes&) const = default;

private:
    struct RowNote {
        QString creates; // empty: the row creates no record
        bool refused = false;
        std::optional<QueueOwner> owner;

        bool operator==(const RowNote&) const = default;
    };

    QHash<QString, RowNote> rows_;
    QList<std::pair<QString, QString>> resolved_;
};

} // namespace dovrenta
