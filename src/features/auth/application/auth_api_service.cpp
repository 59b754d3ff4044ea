#include "features/auth/application/auth_api_service.h"

#include "core/api/api_client.h"
#include "core/api/api_client_provider.h"

#include <stdexcept>

namespace dovrenta {

const Provider<std::shared_ptr<AuthApiService>> authApiServiceProvider { "authApiServiceProvider",
    [](Ref& ref) { return std::make_shared<AuthApiService>(ref.watch(apiClientProvider)); } };

AuthApiService::AuthApiService(std::shared_ptr<ApiClient> client)
    : client_(std::move(client))
{ }

template <typename T>
QCoro::Task<T> AuthApiService::call(QString path, Json body, T (*parse)(const Json&)) const
{
    const ApiEnvelope<T> envelope = co_await client_->post<T>(std::move(path), parse, std::move(body));
    if (!envelope.data) {
        throw std::runtime_error("The service reported success without data.");
    }
    co_return *envelope.data;
}

QCoro::Task<PhoneCheckResult> AuthApiService::phoneCheck(QString mobileNumber) const
{
    return call(QStringLiteral("/auth/phone-check"), Json { { "mobile_number", mobileNumber.toStdString() } },
        &PhoneCheckResult::fromJson);
}

QCoro::Task<BackendOtpStartResult> AuthApiService::startBackendOtp(QString mobileNumber) const
{
    return call(QStringLiteral("/auth/otp/start"),
        Json { { "mobile_number", mobileNumber.toStdString() }, { "channel", "whatsapp" } },
        &BackendOtpStartResult::fromJson);
}

QCoro::Task<LoginResult> AuthApiService::verifyBackendOtp(
    QString mobileNumber, QString otp, QString requestId) const
{
    return call(QStringLiteral("/auth/otp/verify"),
        Json { { "mobile_number", mobileNumber.toStdString() }, { "otp", otp.toStdString() },
            { "request_id", requestId.toStdString() } },
        &LoginResult::fromJson);
}

QCoro::Task<LoginResult> AuthApiService::firebaseLogin(QString idToken) const
{
    return call(QStringLiteral("/auth/firebase-login"),
        Json { { "firebase_id_token", idToken.toStdString() } }, &LoginResult::fromJson);
}

QCoro::Task<LoginResult> AuthApiService::demoLogin(QString role) const
{
    return call(
        QStringLiteral("/auth/demo-login"), Json { { "role", role.toStdString() } }, &LoginResult::fromJson);
}

QCoro::Task<LoginResult> AuthApiService::refresh(QString refreshToken) const
{
    return call(QStringLiteral("/auth/refresh"), Json { { "refresh_token", refreshToken.toStdString() } },
        &LoginResult::fromJson);
}

QCoro::Task<> AuthApiService::logout() const
{
    auto sending = client_->request<Json>(QStringLiteral("POST"), QStringLiteral("/auth/logout"),
        [](const Json& data) { return data; }, { .silent = true, .sendEmptyObject = true });
    co_await std::move(sending);
}

} // namespace dovrenta
