/*
 * Returns a reference, not a copy: the argument itself, which must outlive the result, or one
 * shared empty object for null.
 */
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

} // namespace dovrenta::localization_json
