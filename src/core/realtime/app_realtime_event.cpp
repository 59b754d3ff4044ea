#include "core/realtime/app_realtime_event.h"

namespace dovrenta {

QString AppRealtimeEvent::eventId() const
{
    return json::readText(data, "event_id");
}

QSet<QString> AppRealtimeEvent::domains() const
{
    QSet<QString> result;
    const Json* list = json::find(data, "domains");
    if (list == nullptr || !list->is_array()) {
        return result;
    }
    for (const Json& element : *list) {
        const QString domain = json::textForm(element).trimmed().toLower();
        if (!domain.isEmpty()) {
            result.insert(domain);
        }
    }
    return result;
}

std::optional<Json> decodeRealtimeMap(const Json& value)
{
    if (value.is_object()) {
        return value;
    }
    if (!value.is_string()) {
        return std::nullopt;
    }
    const QString text = json::textForm(value).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    std::optional<Json> decoded = json::parse(text.toUtf8());
    return decoded && decoded->is_object() ? decoded : std::nullopt;
}

std::optional<AppRealtimeEvent> decodeRealtimeFrame(const QString& text, QString* channel)
{
    const std::optional<Json> decoded = json::parse(text.toUtf8());
    const std::optional<Json> frame = decoded ? decodeRealtimeMap(*decoded) : std::nullopt;
    if (!frame) {
        return std::nullopt;
    }
    const Json* data = json::find(*frame, "data");
    if (channel != nullptr) {
        *channel = json::readText(*frame, "channel");
    }
    return AppRealtimeEvent { json::readText(*frame, "event"),
        (data ? decodeRealtimeMap(*data) : std::nullopt).value_or(Json::object()) };
}

} // namespace dovrenta
