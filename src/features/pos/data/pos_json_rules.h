#pragma once

#include "core/utils/json.h"

#include <QString>

#include <limits>
#include <optional>

namespace dovrenta::pos_json {

// The reading rules that the POS records share beyond core/utils/json.

// An amount that could not be read.
inline constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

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

// An amount as readRecordAmount reads it, absent or null giving `missing` (0
// unless the record cannot be without the amount): a balance that cannot be
// read is not a number, and settles no bill.
double readAmount(const Json& object, std::string_view key, double missing = 0);
// A unit price: an amount that is also not a number when it is below 0, so
// that no line reads as free or negative.
double readUnitPrice(const Json& object, std::string_view key);
// An integer as json::readInt reads it (`fallback` when absent, null or
// unreadable), moved to the nearer of `low` and `high` when it lies outside
// them, with the reason logged.
qint64 readBoundedInteger(const Json& object, std::string_view key, qint64 fallback, qint64 low, qint64 high);

// R read from the value under `key` when it is present and not null.
template <class R> std::optional<R> optionalRecord(const Json& object, std::string_view key)
{
    const Json* value = json::present(object, key);
    return value == nullptr ? std::nullopt : std::optional<R>(R::fromJson(*value));
}

} // namespace dovrenta::pos_json
