#pragma once

#include "core/utils/json.h"

#include <QMetaType>
#include <QSet>
#include <QString>

#include <optional>

namespace dovrenta {

// One event of the live channel: its name as the server sent it and its data.
struct AppRealtimeEvent {
    QString event;
    Json data = Json::object();

    // The text under "event_id"; empty when absent.
    QString eventId() const;
    // The elements of a "domains" list as trimmed lower-case texts, without
    // empty ones; empty when "domains" is not a list.
    QSet<QString> domains() const;

    bool operator==(const AppRealtimeEvent&) const = default;
};

// An object, or a text that decodes (trimmed) to a JSON object; nothing otherwise.
std::optional<Json> decodeRealtimeMap(const Json& value);

// A message of the channel as its event: the text under "event" and the data
// decoded by decodeRealtimeMap (an empty object when it is not a map).
// Nothing when the message itself is not a map. `channel`, when given, gets
// the text under "channel" (empty when absent).
std::optional<AppRealtimeEvent> decodeRealtimeFrame(const QString& text, QString* channel = nullptr);

} // namespace dovrenta

Q_DECLARE_METATYPE(dovrenta::AppRealtimeEvent)
