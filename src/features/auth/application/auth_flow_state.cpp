/*
 * Makes each next sign-in state by copying the current one and laying the given changes over the
 * copy, so the state it is called on stays as it was. An absent change is skipped, so it cannot
 * empty an optional field; the two clear flags, applied last, do that.
 */
#include "features/auth/application/auth_flow_state.h"

namespace dovrenta {

namespace {

template <typename T> void take(std::optional<T>& field, const std::optional<T>& change)
{
    if (change) {
        field = change;
    }
}

// Serves the plain bool fields. With an optional field the two deductions of T would disagree, so
// the overload above is chosen.
template <typename T> void take(T& field, const std::optional<T>& change)
{
    if (change) {
        field = *change;
    }
}

} // namespace

QString authOtpMethodText(AuthOtpMethod method)
{
    return method == AuthOtpMethod::backendWhatsapp ? QStringLiteral("AuthOtpMethod.backendWhatsapp")
                                                    : QStringLiteral("AuthOtpMethod.firebasePhone");
}

AuthFlowState AuthFlowState::copyWith(const Changes& changes) const
{
    AuthFlowState next = *this;
    take(next.isLoading, changes.isLoading);
    take(next.errorMessage, changes.errorMessage);
    take(next.phoneCheckUser, changes.phoneCheckUser);
    take(next.verificationId, changes.verificationId);
    take(next.resendToken, changes.resendToken);
    take(next.otpMethod, changes.otpMethod);
    take(next.mobileNumber, changes.mobileNumber);
    take(next.backendOtpRequestId, changes.backendOtpRequestId);
    take(next.otpChannel, changes.otpChannel);
    take(next.developmentBypass, changes.developmentBypass);
    if (changes.clearError) {
        next.errorMessage.reset();
    }
    // isLoading and errorMessage are left alone here, so one call can drop the code session and
    // still report a new error message.
    if (changes.clearOtpSession) {
        next.phoneCheckUser.reset();
        next.verificationId.reset();
        next.resendToken.reset();
        next.otpMethod.reset();
        next.mobileNumber.reset();
        next.backendOtpRequestId.reset();
        next.otpChannel.reset();
        next.developmentBypass = false;
    }
    return next;
}

} // namespace dovrenta
