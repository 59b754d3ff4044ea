#pragma once

#include "core/state/providers.h"
#include "features/auth/application/auth_flow_state.h"
#include "features/auth/data/login_result.h"

#include <optional>

namespace dovrenta {

// The staff sign-in by Indian mobile number and a one-time code that the
// service sends over WhatsApp. None of its operations lets an error escape:
// every failure ends in the state's errorMessage.
class AuthFlowController : public Notifier<AuthFlowState> {
public:
    AuthFlowState build() override { return {}; }

    // Checks the number and starts a one-time code; the number's user, or none on failure.
    QCoro::Task<std::optional<AppUser>> startLogin(QString mobileNumber);
    // A complete new start, phone check included.
    QCoro::Task<std::optional<AppUser>> resendOtp(QString mobileNumber)
    {
        return startLogin(std::move(mobileNumber));
    }
    // True when the user is signed in.
    QCoro::Task<bool> verifyOtp(QString code);
    void reset() { setState({}); }

    // Digits only; twelve digits beginning with 91 lose the country code.
    static QString normalizeIndianMobile(const QString& input);

private:
    QCoro::Task<bool> verifyBackendOtp(QString code);
    QCoro::Task<bool> verifyFirebaseOtp(QString code);
    QCoro::Task<> completeLogin(LoginResult login);
    void update(const AuthFlowState::Changes& changes) { setState(state().copyWith(changes)); }
};

inline const NotifierProvider<AuthFlowController> authFlowProvider { "authFlowProvider" };

} // namespace dovrenta
