#pragma once

#include "core/state/providers.h"
#include "features/auth/data/app_user.h"

#include <optional>

namespace dovrenta {

// The user of the latest session renewal that the HTTP client made on its
// own (none before the first), and how many renewals there were: the same
// user renewed twice is told twice.
struct RenewedUser {
    std::optional<AppUser> user;
    quint64 renewals = 0;

    bool operator==(const RenewedUser&) const = default;
};

// The session controller follows it when the member's rights changed.
class RenewedUserNotifier : public Notifier<RenewedUser> {
public:
    RenewedUser build() override { return {}; }
    void renewed(AppUser user) { setState({ std::move(user), state().renewals + 1 }); }
};

inline const NotifierProvider<RenewedUserNotifier> renewedUserProvider { "renewedUserProvider" };

} // namespace dovrenta
