#pragma once

#include "core/state/providers.h"
#include "shared/router/app_router.h"

#include <memory>

namespace dovrenta {

// The one router of the run. Its guard reads the signed-in user, and every
// change of the user runs the guard again for the current location (sign-in
// leaves the sign-in pages, sign-out leaves every page behind sign-in). It
// watches nothing, so it is never rebuilt.
extern const Provider<std::shared_ptr<AppRouter>> appRouterProvider;

} // namespace dovrenta
