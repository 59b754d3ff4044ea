#pragma once

#include "core/utils/json.h"

#include <QString>

#include <initializer_list>
#include <optional>
#include <string_view>

namespace dovrenta::localization_json {

// `value` when it is an object, an empty object for null; throws FormatError
// with `message` for anything else.
const Json& objectOrEmpty(const Json& value, const char* message);

// The value of the first of `keys` that is present and not null.
const Json* firstPresent(const Json& object, std::initializer_list<std::string_view> keys);

// The text form of that value.
std::optional<QString> firstText(const Json& object, std::initializer_list<std::string_view> keys);

} // namespace dovrenta::localization_json
