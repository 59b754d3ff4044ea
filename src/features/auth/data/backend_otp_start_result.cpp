/*
 * Checks the shape of the answer before building the result, so a caller gets a complete value or
 * a FormatError.
 */
#include "features/auth/data/backend_otp_start_result.h"

#include "core/utils/format_error.h"

namespace dovrenta {

BackendOtpStartResult BackendOtpStartResult::fromJson(const Json& data)
{
    if (!data.is_object()) {
        throw FormatError(QStringLiteral("OTP start response is missing data."));
    }
    const Json* user = json::find(data, "user");
    if (user == nullptr || !user->is_object()) {
        throw FormatError(QStringLiteral("OTP start response is missing user data."));
    }
    // The expiry is checked but not kept: an absent key, null and 300 pass, while "300" as text
    // fails.
    if (const Json* expiresIn = json::find(data, "expires_in");
        expiresIn != nullptr && !expiresIn->is_null() && !expiresIn->is_number()) {
        throw FormatError(QStringLiteral("OTP start response has an invalid expiry."));
    }
    // Missing texts are no failure from here on: {"user": {}} is enough and gives an empty request
    // id with the channel "whatsapp".
    return BackendOtpStartResult {
        .requestId = json::readText(data, "request_id"),
        .channel = json::readText(data, "channel", QStringLiteral("whatsapp")),
        .user = AppUser::fromJson(*user),
        .developmentBypass = json::isTrue(json::find(data, "development_bypass")),
    };
}

} // namespace dovrenta
