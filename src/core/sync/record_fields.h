#pragma once

#include "core/utils/iso_date_time.h"
#include "core/utils/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <string_view>

// Readers of optional fields for the records that pulls store: a key whose
// value is JSON null counts as absent, and nothing here throws.
namespace dovrenta::record_fields {

// The value under `key` unless it is absent or null.
inline const Json* present(const Json& object, std::string_view key)
{
    const Json* value = json::find(object, key);
    return value == nullptr || value->is_null() ? nullptr : value;
}

// The value's text form.
inline std::optional<QString> text(const Json& object, std::string_view key)
{
    const Json* value = present(object, key);
    return value == nullptr ? std::nullopt : std::optional<QString>(json::textForm(*value));
}

// The text form, trimmed; a blank text counts as absent.
inline std::optional<QString> trimmedText(const Json& object, std::string_view key)
{
    std::optional<QString> value = text(object, key);
    if (value) {
        *value = value->trimmed();
    }
    return value && !value->isEmpty() ? value : std::nullopt;
}

// A number or a decimal text.
inline std::optional<double> real(const Json& object, std::string_view key)
{
    const Json* value = present(object, key);
    return value == nullptr ? std::nullopt : json::toDouble(*value);
}

// A number (truncated towards zero) or a whole-number text.
inline std::optional<qint64> whole(const Json& object, std::string_view key)
{
    const Json* value = present(object, key);
    return value == nullptr ? std::nullopt : json::toInteger(*value);
}

// The text form read as ISO-8601: a UTC moment with a zone, local time without.
inline std::optional<QDateTime> dateTime(const Json& object, std::string_view key)
{
    const std::optional<QString> value = text(object, key);
    return value ? parseIsoDateTime(*value) : std::nullopt;
}

} // namespace dovrenta::record_fields
