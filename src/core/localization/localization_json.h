#pragma once

#include "core/utils/json.h"

namespace dovrenta::localization_json {

// `value` when it is an object, an empty object for null; throws FormatError
// with `message` for anything else.
const Json& objectOrEmpty(const Json& value, const char* message);

} // namespace dovrenta::localization_json
