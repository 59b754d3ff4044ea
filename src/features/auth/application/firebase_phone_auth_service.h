#pragma once

#include "core/state/providers.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <stdexcept>

namespace dovrenta {

class FirebasePhoneAuthException : public std::runtime_error {
public:
    explicit FirebasePhoneAuthException(const QString& message)
        : std::runtime_error(message.toStdString())
    { }
    QString message() const { return QString::fromUtf8(what()); }
};

// The cloud phone authentication. The desktop build has no bridge to it: every
// verification is refused.
class FirebasePhoneAuthService {
public:
    // Always fails with FirebasePhoneAuthException.
    QCoro::Task<QString> verifyOtp(QString smsCode, QString verificationId) const;
};

inline const Provider<std::shared_ptr<FirebasePhoneAuthService>> firebasePhoneAuthServiceProvider {
    "firebasePhoneAuthServiceProvider", [](Ref&) { return std::make_shared<FirebasePhoneAuthService>(); }
};

} // namespace dovrenta
