#include "core/offline/offline_queue_notes.h"

#include "core/utils/json.h"

namespace dovrenta {

namespace {

QueueRowNote rowNoteOf(const Json& stored)
{
    QueueRowNote note { json::readText(stored, "creates"), json::isTrue(json::find(stored, "refused")), {},
        json::isTrue(json::find(stored, "file_unreadable")), json::readText(stored, "record_name") };
    const Json& owner = json::readObject(stored, "owner");
    if (const QString id = json::readText(owner, "id"); !id.isEmpty()) {
        note.owner = QueueOwner { id, json::readText(owner, "name") };
    }
    return note;
}

// {"<temporary id>": "<service id>"}, oldest first.
ResolvedTemporaryIds resolvedOf(const Json& stored)
{
    ResolvedTemporaryIds resolved;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (it.value().is_string()) {
            resolved.note(QString::fromStdString(it.key()), json::textForm(it.value()));
        }
    }
    return resolved;
}

Json parsedOrEmpty(const QString& text)
{
    std::optional<Json> stored = json::parse(text.toUtf8());
    return stored && stored->is_object() ? std::move(*stored) : Json::object();
}

QString keyOf(std::string_view prefix, const QString& id)
{
    return QString::fromLatin1(prefix) + id;
}

} // namespace

QueueRowNote QueueRowNote::fromText(const QString& text)
{
    return rowNoteOf(parsedOrEmpty(text));
}

QString QueueRowNote::toText() const
{
    Json note = Json::object();
    if (!creates.isEmpty()) {
        note["creates"] = creates.toStdString();
    }
    if (refused) {
        note["refused"] = true;
    }
    if (owner) {
        note["owner"] = Json { { "id", owner->id.toStdString() }, { "name", owner->name.toStdString() } };
    }
    if (fileUnreadable) {
        note["file_unreadable"] = true;
    }
    if (!recordName.isEmpty()) {
        note["record_name"] = recordName.toStdString();
    }
    return QString::fromStdString(json::dump(note));
}

ResolvedTemporaryIds ResolvedTemporaryIds::fromText(const QString& text)
{
    return resolvedOf(parsedOrEmpty(text));
}

QString ResolvedTemporaryIds::toText() const
{
    Json resolved = Json::object();
    for (const auto& [temporaryId, serverId] : entries_) {
        resolved[temporaryId.toStdString()] = serverId.toStdString();
    }
    return QString::fromStdString(json::dump(resolved));
}

void ResolvedTemporaryIds::note(const QString& temporaryId, const QString& serverId)
{
    entries_.removeIf([&](const auto& entry) { return entry.first == temporaryId; });
    entries_.append({ temporaryId, serverId });
    while (entries_.size() > limit) {
        entries_.removeFirst();
    }
}

QString offline_queue_keys::rowNote(const QString& rowId)
{
    return keyOf(rowPrefix, rowId);
}

QString offline_queue_keys::create(const QString& temporaryId)
{
    return keyOf(createPrefix, temporaryId);
}

LegacyQueueNotes LegacyQueueNotes::fromText(const QString& text)
{
    LegacyQueueNotes notes;
    const Json stored = parsedOrEmpty(text);
    const Json& rows = json::readObject(stored, "rows");
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        notes.rows.insert(QString::fromStdString(it.key()), rowNoteOf(it.value()));
    }
    notes.resolved = resolvedOf(json::readObject(stored, "resolved"));
    return notes;
}

} // namespace dovrenta
