/*
 * Takes the data object itself as the user's record, with no nested "user" key, and refuses
 * anything but an object.
 */
#include "features/auth/data/phone_check_result.h"

#include "core/utils/format_error.h"

namespace dovrenta {

PhoneCheckResult PhoneCheckResult::fromJson(const Json& data)
{
    if (!data.is_object()) {
        throw FormatError(QStringLiteral("Phone check response is missing user data."));
    }
    return PhoneCheckResult { AppUser::fromJson(data) };
}

} // namespace dovrenta
