#include "core/offline/offline_queue_notes.h"

#include "core/utils/json.h"

namespace dovrenta {

OfflineQueueNotes OfflineQueueNotes::fromText(const QString& text)
{
    OfflineQueueNotes notes;
    const std::optional<Json> stored = json::parse(text.toUtf8());
    if (!stored) {
        return notes;
    }
    const Json& rows = json::readObject(*stored, "rows");
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        RowNote note{json::readText(it.value(), "creates"), json::isTrue(json::find(it.value(), "refused")), {}};
        const Json& owner = json::readObject(it.value(), "owner");
        if (const QString id = json::readText(owner, "id"); !id.isEmpty()) {
            note.owner = QueueOwner{id, json::readText(owner, "name")};
        }
        notes.rows_.insert(QString::fromStdString(it.key()), std::move(note));
    }
    const Json& resolved = json::readObject(*stored, "resolved");
    for (auto it = resolved.begin(); it != resolved.end(); ++it) {
        if (it.value().is_string()) {
            notes.resolved_.append({QString::fromStdString(it.key()), json::textForm(it.value())});
        }
    }
    return notes;
}

QString OfflineQueueNotes::toText() const
{
    Json rows = Json::object();
    for (auto it = rows_.cbegin(); it != rows_.cend(); ++it) {
        Json note = Json::object();
        if (!it->creates.isEmpty()) {
            note["creates"] = it->creates.toStdString();
        }
        if (it->refused) {
            note["refused"] = true;
        }
        if (it->owner) {
            note["owner"] = Json{{"id", it->owner->id.toStdString()}, {"name", it->owner->name.toStdString()}};
        }
        rows[it.key().toStdString()] = std::move(note);
    }
    Json resolved = Json::object();
    for (const auto& [temporaryId, serverId] : resolved_) {
        resolved[temporaryId.toStdString()] = serverId.toStdString();
    }
    return QString::fromStdString(json::dump(Json{{"rows", rows}, {"resolved", resolved}}));
}

void OfflineQueueNotes::noteCreate(const QString& rowId, const QString& temporaryId)
{
    rows_[rowId].creates = temporaryId;
}

std::optional<QString> OfflineQueueNotes::createdTemporaryId(const QString& rowId) const
{
    const auto it = rows_.constFind(rowId);
    return it == rows_.cend() || it->creates.isEmpty() ? std::nullopt : std::optional<QString>(it->creates);
}

void OfflineQueueNotes::noteOwner(const QString& rowId, const QueueOwner& owner)
{
    rows_[rowId].owner = owner;
}

std::optional<QueueOwner> OfflineQueueNotes::owner(const QString& rowId) const
{
    const auto it = rows_.constFind(rowId);
    return it == rows_.cend() ? std::nullopt : it->owner;
}

void OfflineQueueNotes::noteRefused(const QString& rowId)
{
    rows_[rowId].refused = true;
}

bool OfflineQueueNotes::isRefused(const QString& rowId) const
{
    const auto it = rows_.constFind(rowId);
    return it != rows_.cend() && it->refused;
}

bool OfflineQueueNotes::forgetRow(const QString& rowId)
{
    return rows_.remove(rowId);
}

bool OfflineQueueNotes::keepRowsOnly(const QSet<QString>& rowIds)
{
    return rows_.removeIf([&](const auto& entry) { return !rowIds.contains(entry.key()); }) > 0;
}

void OfflineQueueNotes::noteResolved(const QString& temporaryId, const QString& serverId)
{
    resolved_.removeIf([&](const auto& entry) { return entry.first == temporaryId; });
    resolved_.append({temporaryId, serverId});
    while (resolved_.size() > resolvedLimit) {
        resolved_.removeFirst();
    }
}

} // namespace dovrenta
