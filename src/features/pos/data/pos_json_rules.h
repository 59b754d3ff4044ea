#pragma once

#include "core/utils/json.h"

#include <QString>

#include <optional>

namespace dovrenta::pos_json {

// The reading rules that the POS records share beyond core/utils/json.

// Absent or null gives none; otherwise the text form, trimmed; blank gives none.
inline std::optional<QString> optionalText(const Json& object, std::string_view key)
{
    return json::readTrimmedText(object, key);
}

// False only for the JSON literal false.
inline bool activeFlag(const Json& object, std::string_view key)
{
    const Json* value = json::find(object, key);
    return !(value != nullptr && value->is_boolean() && !value->get<bool>());
}

// R read from the value under `key` when it is present and not null.
template <class R> std::optional<R> optionalRecord(const Json& object, std::string_view key)
{
    const Json* value = json::present(object, key);
    return value == nullptr ? std::nullopt : std::optional<R>(R::fromJson(*value));
}

} // namespace dovrenta::pos_json
