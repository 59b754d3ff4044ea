#pragma once

#include "core/database/local_database.h"
#include "core/state/providers.h"
#include "features/auth/data/app_user.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace dovrenta {

// Keeps the signed-in user as JSON text under "auth_user" in the settings
// table of the current tenant's database, so that a session can be shown when
// the service cannot be reached. Keeps no state of its own.
class AuthSessionRepository {
public:
    explicit AuthSessionRepository(std::shared_ptr<LocalDatabase> database)
        : database_(std::move(database))
    { }

    // Writes the user's JSON, replacing the one stored before.
    QCoro::Task<> saveUser(AppUser user) const;
    // The stored user; none when there is no row or its JSON is not an object.
    // A value that is not JSON at all fails with FormatError.
    QCoro::Task<std::optional<AppUser>> readUser() const;
    QCoro::Task<> clearUser() const;

private:
    std::shared_ptr<LocalDatabase> database_;
};

// Rebuilt with the current tenant's database.
extern const Provider<std::shared_ptr<AuthSessionRepository>> authSessionRepositoryProvider;

} // namespace dovrenta
