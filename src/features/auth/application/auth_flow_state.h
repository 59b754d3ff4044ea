#pragma once

#include "features/auth/data/app_user.h"

#include <QString>

#include <optional>

namespace dovrenta {

// How the current one-time code was started. The flow sets only
// backendWhatsapp; anything else is the cloud phone-authentication path.
enum class AuthOtpMethod { backendWhatsapp, firebasePhone };

// "AuthOtpMethod." followed by the value's name.
QString authOtpMethodText(AuthOtpMethod method);

// The progress of the sign-in by mobile number and one-time code.
struct AuthFlowState {
    bool isLoading = false;
    std::optional<QString> errorMessage;
    std::optional<AppUser> phoneCheckUser;
    std::optional<QString> verificationId;
    std::optional<int> resendToken;
    std::optional<AuthOtpMethod> otpMethod;
    std::optional<QString> mobileNumber;
    std::optional<QString> backendOtpRequestId;
    std::optional<QString> otpChannel;
    bool developmentBypass = false;

    // The values to change; a field left out keeps its value. clearError and
    // clearOtpSession win over values given in the same call.
    struct Changes {
        std::optional<bool> isLoading;
        std::optional<QString> errorMessage;
        std::optional<AppUser> phoneCheckUser;
        std::optional<QString> verificationId;
        std::optional<int> resendToken;
        std::optional<AuthOtpMethod> otpMethod;
        std::optional<QString> mobileNumber;
        std::optional<QString> backendOtpRequestId;
        std::optional<QString> otpChannel;
        std::optional<bool> developmentBypass;
        bool clearError = false;
        bool clearOtpSession = false;
    };
    AuthFlowState copyWith(const Changes& changes) const;

    bool operator==(const AuthFlowState&) const = default;
};

} // namespace dovrenta
