#include "features/auth/application/auth_flow_controller.h"

#include "core/api/app_api_exception.h"
#include "core/storage/secure_store.h"
#include "core/storage/secure_token_storage_provider.h"
#include "core/utils/form_validators.h"
#include "features/auth/application/auth_api_service.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/firebase_phone_auth_service.h"
#include "features/auth/data/auth_session_repository.h"

namespace dovrenta {

namespace {

const QString otpSessionMissing = QStringLiteral("OTP session is missing. Please request OTP again.");
const QString couldNotVerify = QStringLiteral("We could not verify the OTP. Please try again.");
const QString couldNotSend = QStringLiteral("We could not send the OTP. Please try again.");

} // namespace

QString AuthFlowController::normalizeIndianMobile(const QString& input)
{
    QString digits;
    for (const QChar character : input) {
        if (character >= QLatin1Char('0') && character <= QLatin1Char('9')) {
            digits.append(character);
        }
    }
    if (digits.size() == 12 && digits.startsWith(QLatin1String("91"))) {
        digits.remove(0, 2);
    }
    return digits;
}

QCoro::Task<std::optional<AppUser>> AuthFlowController::startLogin(QString mobileNumber)
{
    const Lifetime lifetime = this->lifetime();
    update({ .isLoading = true, .clearError = true, .clearOtpSession = true });
    const QString number = normalizeIndianMobile(mobileNumber);
    if (const std::optional<QString> problem = FormValidators::indianMobileNumber(number)) {
        update({ .isLoading = false, .errorMessage = problem });
        co_return std::nullopt;
    }

    std::optional<QString> failure;
    try {
        const auto authApi = ref().read(authApiServiceProvider);
        const PhoneCheckResult checked = co_await authApi->phoneCheck(number);
        if (!lifetime) {
            co_return std::nullopt;
        }
        update({ .phoneCheckUser = checked.user });
        const BackendOtpStartResult started = co_await authApi->startBackendOtp(number);
        if (!lifetime) {
            co_return std::nullopt;
        }
        update({ .isLoading = false,
            .phoneCheckUser = started.user,
            .otpMethod = AuthOtpMethod::backendWhatsapp,
            .mobileNumber = number,
            .backendOtpRequestId = started.requestId,
            .otpChannel = started.channel,
            .developmentBypass = started.developmentBypass });
        co_return started.user;
    } catch (const AppApiException& error) {
        failure = error.message();
    } catch (const SecureStorageError& error) {
        failure = error.message();
    } catch (...) {
        failure = couldNotSend;
    }
    if (lifetime) {
        update({ .isLoading = false, .errorMessage = failure });
    }
    co_return std::nullopt;
}

QCoro::Task<bool> AuthFlowController::verifyOtp(QString code)
{
    if (state().otpMethod == AuthOtpMethod::backendWhatsapp) {
        return verifyBackendOtp(std::move(code));
    }
    return verifyFirebaseOtp(std::move(code));
}

QCoro::Task<bool> AuthFlowController::verifyBackendOtp(QString code)
{
    if (!state().backendOtpRequestId || !state().mobileNumber) {
        update({ .errorMessage = otpSessionMissing });
        co_return false;
    }
    const Lifetime lifetime = this->lifetime();
    const QString number = *state().mobileNumber;
    const QString requestId = *state().backendOtpRequestId;
    update({ .isLoading = true, .clearError = true });

    std::optional<QString> failure;
    try {
        const auto api = ref().read(authApiServiceProvider);
        LoginResult login = co_await api->verifyBackendOtp(number, code, requestId);
        if (!lifetime) {
            co_return false;
        }
        co_await completeLogin(std::move(login));
        co_return true;
    } catch (const AppApiException& error) {
        failure = error.message();
    } catch (const SecureStorageError& error) {
        failure = error.message();
    } catch (...) {
        failure = couldNotVerify;
    }
    if (lifetime) {
        update({ .isLoading = false, .errorMessage = failure });
    }
    co_return false;
}

QCoro::Task<bool> AuthFlowController::verifyFirebaseOtp(QString code)
{
    if (!state().verificationId) {
        update({ .errorMessage = otpSessionMissing });
        co_return false;
    }
    const Lifetime lifetime = this->lifetime();
    const QString verificationId = *state().verificationId;
    update({ .isLoading = true, .clearError = true });

    std::optional<QString> failure;
    try {
        const auto phoneAuth = ref().read(firebasePhoneAuthServiceProvider);
        const auto api = ref().read(authApiServiceProvider);
        const QString idToken = co_await phoneAuth->verifyOtp(code, verificationId);
        LoginResult login = co_await api->firebaseLogin(idToken);
        if (!lifetime) {
            co_return false;
        }
        co_await completeLogin(std::move(login));
        co_return true;
    } catch (const AppApiException& error) {
        failure = error.message();
    } catch (const FirebasePhoneAuthException& error) {
        failure = error.message();
    } catch (...) {
        failure = couldNotVerify;
    }
    if (lifetime) {
        update({ .isLoading = false, .errorMessage = failure });
    }
    co_return false;
}

QCoro::Task<> AuthFlowController::completeLogin(LoginResult login)
{
    const Lifetime lifetime = this->lifetime();
    const auto sessions = ref().read(authSessionRepositoryProvider);
    const auto storage = ref().read(secureTokenStorageProvider);
    co_await storage->saveTokens(login.accessToken, login.refreshToken);
    co_await sessions->saveUser(login.user);
    if (!lifetime) {
        co_return;
    }
    ref().read(authControllerProvider.notifier()).publishSignedInUser(login.user);
    update({ .isLoading = false, .clearError = true });
}

} // namespace dovrenta
