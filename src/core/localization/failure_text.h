#pragma once

#include <QString>

#include <exception>

namespace dovrenta {

class AppTranslations;

// What the user reads of a failure: the message of a service failure in the
// user's language, or a general message for any other fault. Never the
// exception's name, code or developer text.
QString failureText(const AppTranslations& texts, std::exception_ptr error);

// Writes what support needs of a failure that a screen shows (where, the
// exception's type, its code and its own message) to the diagnostics log.
void logShownFailure(const QString& where, std::exception_ptr error);

} // namespace dovrenta
