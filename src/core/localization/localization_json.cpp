#include "core/localization/localization_json.h"

#include "core/utils/format_error.h"

namespace dovrenta::localization_json {

const Json& objectOrEmpty(const Json& value, const char* message)
{
    static const Json empty = Json::object();
    if (value.is_null()) {
        return empty;
    }
    if (!value.is_object()) {
        throw FormatError(QString::fromUtf8(message));
    }
    return value;
}

const Json* firstPresent(const Json& object, std::initializer_list<std::string_view> keys)
{
    for (const std::string_view key : keys) {
        const Json* value = json::find(object, key);
        if (value != nullptr && !value->is_null()) {
            return value;
        }
    }
    return nullptr;
}

std::optional<QString> firstText(const Json& object, std::initializer_list<std::string_view> keys)
{
    const Json* value = firstPresent(object, keys);
    return value != nullptr ? std::optional<QString>(json::textForm(*value)) : std::nullopt;
}

} // namespace dovrenta::localization_json
