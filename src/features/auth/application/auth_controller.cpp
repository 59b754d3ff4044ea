#include "features/auth/application/auth_controller.h"

#include "core/api/app_api_exception.h"
#include "core/api/time_limit.h"
#include "core/database/local_database_provider.h"
#include "core/storage/secure_token_storage_provider.h"
#include "features/auth/data/auth_api_service.h"
#include "features/auth/data/auth_session_repository.h"

namespace dovrenta {

QCoro::Task<> AuthController::hydrateSession()
{
    const Lifetime lifetime = this->lifetime();
    const auto storage = ref().read(secureTokenStorageProvider);
    const std::optional<QString> accessToken = co_await storage->readAccessToken();
    const std::optional<QString> refreshToken = co_await storage->readRefreshToken();
    if (!lifetime) {
        co_return;
    }
    if (!accessToken || accessToken->isEmpty() || !refreshToken || refreshToken->isEmpty()) {
        co_await signOut();
        co_return;
    }

    bool sessionEnded = false;
    try {
        auto refreshing = ref().read(authApiServiceProvider)->refresh(*refreshToken);
        const LoginResult login = co_await std::move(refreshing);
        if (!lifetime) {
            co_return;
        }
        co_await storage->saveTokens(login.accessToken, login.refreshToken);
        if (!lifetime) {
            co_return;
        }
        co_await ref().read(authSessionRepositoryProvider)->saveUser(login.user);
        setState(login.user);
        co_return;
    } catch (const AppApiException& error) {
        sessionEnded = app_error_code::isSessionEnded(error.code());
    } catch (...) {
        // The service cannot confirm the session (offline, a failing store): the cached user stands.
    }
    if (!lifetime) {
        co_return;
    }
    if (sessionEnded) {
        // A renewal that ran meanwhile may have rotated the token that this
        // one presented: then the session lives on under the new token.
        const std::optional<QString> current = co_await storage->readRefreshToken();
        const bool rotatedMeanwhile = current && !current->isEmpty() && *current != *refreshToken;
        if (lifetime && !rotatedMeanwhile) {
            co_await signOut();
            co_return;
        }
    }
    if (lifetime) {
        co_await restoreCachedSession();
    }
}

QCoro::Task<> AuthController::restoreCachedSession()
{
    const Lifetime lifetime = this->lifetime();
    const std::optional<AppUser> cached = co_await ref().read(authSessionRepositoryProvider)->readUser();
    if (lifetime && cached) {
        setState(*cached);
    }
}

QCoro::Task<> AuthController::signOut()
{
    co_await signOut_.run([this] { return performSignOut(); });
}

QCoro::Task<> AuthController::performSignOut()
{
    // Read before anything is cleared: the services of this restaurant.
    const auto storage = ref().read(secureTokenStorageProvider);
    const auto authApi = ref().read(authApiServiceProvider);
    const auto sessions = ref().read(authSessionRepositoryProvider);
    const auto database = ref().read(localDatabaseProvider);

    setState(std::nullopt);
    const std::optional<QString> accessToken = co_await storage->readAccessToken();
    if (accessToken && !accessToken->isEmpty()) {
        try {
            co_await withTimeLimit(authApi->logout(), logoutTimeLimit);
        } catch (...) {
            // The session ends here whatever the service says.
        }
    }
    co_await storage->clear();
    co_await sessions->clearUser();
    co_await clearSessionData(database);
}

QCoro::Task<> AuthController::loginDemo(QString roleSlug)
{
    const Lifetime lifetime = this->lifetime();
    const auto storage = ref().read(secureTokenStorageProvider);
    const auto sessions = ref().read(authSessionRepositoryProvider);
    const LoginResult login = co_await ref().read(authApiServiceProvider)->demoLogin(roleSlug);
    co_await storage->saveTokens(login.accessToken, login.refreshToken);
    co_await sessions->saveUser(login.user);
    if (lifetime) {
        setState(login.user);
    }
}

QCoro::Task<> AuthController::updateLocalUser(AppUser user)
{
    const Lifetime lifetime = this->lifetime();
    co_await ref().read(authSessionRepositoryProvider)->saveUser(user);
    if (lifetime) {
        setState(std::move(user));
    }
}

QCoro::Task<UnsyncedWork> AuthController::unsyncedWork()
{
    co_return co_await countUnsyncedWork(ref().read(localDatabaseProvider));
}

} // namespace dovrenta
