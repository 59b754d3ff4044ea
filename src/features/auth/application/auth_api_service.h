#pragma once

#include "core/state/providers.h"
#include "features/auth/data/backend_otp_start_result.h"
#include "features/auth/data/login_result.h"
#include "features/auth/data/phone_check_result.h"

#include <QCoroTask>

#include <memory>

namespace dovrenta {

class ApiClient;

// The sign-in and session calls of the restaurant service, through the
// ApiClient. Failures are the client's AppApiException (already shown to the
// user unless the call is silent); a parser's format error reaches the caller
// as the client's code 900. Keeps no state.
class AuthApiService {
public:
    explicit AuthApiService(std::shared_ptr<ApiClient> client);

    QCoro::Task<PhoneCheckResult> phoneCheck(QString mobileNumber) const;
    QCoro::Task<BackendOtpStartResult> startBackendOtp(QString mobileNumber) const;
    QCoro::Task<LoginResult> verifyBackendOtp(QString mobileNumber, QString otp, QString requestId) const;
    QCoro::Task<LoginResult> firebaseLogin(QString idToken) const;
    QCoro::Task<LoginResult> demoLogin(QString role) const;
    QCoro::Task<LoginResult> refresh(QString refreshToken) const;
    // Sends an empty JSON object; silent; the answer's data is dropped.
    QCoro::Task<> logout() const;

private:
    template <typename T> QCoro::Task<T> call(QString path, Json body, T (*parse)(const Json&)) const;

    std::shared_ptr<ApiClient> client_;
};

// Rebuilt with the ApiClient, so on every change of the tenant configuration.
extern const Provider<std::shared_ptr<AuthApiService>> authApiServiceProvider;

} // namespace dovrenta
