#pragma once

#include "core/state/providers.h"
#include "features/auth/data/app_user.h"

#include <optional>

namespace dovrenta {

// The user of the latest session renewal that the HTTP client made on its own
// (none before the first): the session controller follows it when the
// member's rights changed.
class RenewedUserNotifier : public Notifier<std::optional<AppUser>> {
public:
    std::optional<AppUser> build() override { return std::nullopt; }
    void renewed(AppUser user) { setState(std::move(user)); }
};

inline const NotifierProvider<RenewedUserNotifier> renewedUserProvider { "renewedUserProvider" };

} // namespace dovrenta
