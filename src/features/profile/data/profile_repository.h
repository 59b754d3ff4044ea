#pragma once

#include "core/state/providers.h"
#include "features/auth/data/app_user.h"

#include <QCoroTask>

#include <memory>

namespace dovrenta {

class ApiClient;

// The signed-in user's own profile on the service.
class ProfileRepository {
public:
    explicit ProfileRepository(std::shared_ptr<ApiClient> api);

    // PATCH "/profile" with "name" and "mobile_number"; the user as the
    // service stored it. Failures are the HTTP client's AppApiException; an
    // answer without data fails too.
    QCoro::Task<AppUser> updateProfile(QString name, QString mobileNumber);

private:
    std::shared_ptr<ApiClient> api_;
};

extern const Provider<std::shared_ptr<ProfileRepository>> profileRepositoryProvider;

} // namespace dovrenta
