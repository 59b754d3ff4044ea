#pragma once

#include "core/utils/json.h"
#include "features/auth/data/app_user.h"

namespace dovrenta {

// The answer of the one-time-code start.
struct BackendOtpStartResult {
    QString requestId; // "" when absent
    QString channel; // "whatsapp" when absent
    AppUser user;
    bool developmentBypass = false; // only the JSON literal true

    // Throws FormatError when the data or its "user" is not an object, or when
    // "expires_in" is neither a number nor null.
    static BackendOtpStartResult fromJson(const Json& data);

    bool operator==(const BackendOtpStartResult&) const = default;
};

} // namespace dovrenta
