#pragma once

#include "core/utils/json.h"
#include "features/auth/data/app_user.h"

namespace dovrenta {

// The answer of the phone check: the whole data object is the user registered for the number.
struct PhoneCheckResult {
    AppUser user;

    // Throws FormatError "Phone check response is missing user data." when the data is not an object.
    static PhoneCheckResult fromJson(const Json& data);

    bool operator==(const PhoneCheckResult&) const = default;
};

} // namespace dovrenta
