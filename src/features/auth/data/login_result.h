#pragma once

#include "core/utils/json.h"
#include "features/auth/data/app_user.h"

#include <QString>

namespace dovrenta {

// The answer of every call that starts or renews a session: the user and the
// two tokens.
struct LoginResult {
    AppUser user;
    QString accessToken;
    QString refreshToken;

    // Reads the data of the envelope. Throws FormatError with the fixed message
    // of the first check that fails; the messages never hold a token.
    static LoginResult fromJson(const Json& data);

    bool operator==(const LoginResult&) const = default;
};

} // namespace dovrenta
