/*
 * Refuses each code with an exception whose text is written for the user.
 */
#include "features/auth/application/firebase_phone_auth_service.h"

namespace dovrenta {

QCoro::Task<QString> FirebasePhoneAuthService::verifyOtp(QString, QString) const
{
    throw FirebasePhoneAuthException(QStringLiteral(
        "Phone OTP is not available in this Windows desktop build yet. Please sign in from the Android "
        "app while we add the desktop login bridge."));
    // Never reached, but co_return makes this a coroutine, so the exception is stored in the task
    // and surfaces at co_await.
    co_return QString();
}

} // namespace dovrenta
