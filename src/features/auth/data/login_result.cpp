/*
 * Checks the data, the user, the tokens object and the token texts in that order and stops at the
 * first failure, so a result returned from here has two non-empty tokens.
 */
#include "features/auth/data/login_result.h"

#include "core/utils/format_error.h"

#include <QStringList>

namespace dovrenta {

LoginResult LoginResult::fromJson(const Json& data)
{
    if (!data.is_object()) {
        throw FormatError(QStringLiteral("Login response is missing data."));
    }
    const Json* user = json::find(data, "user");
    if (user == nullptr || !user->is_object()) {
        throw FormatError(QStringLiteral("Login response is missing user details."));
    }
    const Json* tokens = json::find(data, "tokens");
    if (tokens == nullptr || !tokens->is_object()) {
        // Only top-level key names enter the message, never their values: {"user": {}} ends in
        // "Keys received: user."
        QStringList keys;
        for (const auto& [key, value] : data.items()) {
            keys << QString::fromStdString(key);
        }
        throw FormatError(u"Login response is missing tokens. Keys received: " + keys.join(u", ") + u'.');
    }
    // The user stays empty until the tokens have passed. An absent token is read as empty text, so
    // the test below covers both cases.
    LoginResult result { {}, json::readText(*tokens, "access_token"),
        json::readText(*tokens, "refresh_token") };
    if (result.accessToken.isEmpty() || result.refreshToken.isEmpty()) {
        throw FormatError(QStringLiteral("Login response did not include access and refresh tokens."));
    }
    result.user = AppUser::fromJson(*user);
    return result;
}

} // namespace dovrenta
