#pragma once

#include "core/state/providers.h"

namespace dovrenta {

// The session invalidation counter: starts at 0 and only grows. The HTTP
// client raises it when it finds the session ended for good; the root view
// signs the user out on every change.
class AuthInvalidationNotifier : public Notifier<int> {
public:
    int build() override { return 0; }
    void markInvalid() { setState(state() + 1); }
};

inline const NotifierProvider<AuthInvalidationNotifier> authInvalidationProvider {
    "authInvalidationProvider"
};

} // namespace dovrenta
