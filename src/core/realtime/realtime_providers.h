#pragma once

#include "core/realtime/app_realtime_refresh_coordinator.h"
#include "core/realtime/app_realtime_service.h"
#include "core/state/providers.h"

#include <memory>

namespace dovrenta {

// The build's realtime options (host, port, scheme, key); tests point them at the sandbox.
extern const Provider<AppConfigOptions> realtimeOptionsProvider;

// The live channel of the current tenant over the configured HTTP client:
// a new client, not started, whenever either changes; the old one is disposed.
extern const Provider<std::shared_ptr<AppRealtimeService>> appRealtimeServiceProvider;

// While a user is signed in: a coordinator that listens to the live channel,
// and the channel started; without a user the channel is stopped (and the
// provider's value is null). Rebuilt with the user and with the channel.
extern const Provider<std::shared_ptr<AppRealtimeRefreshCoordinator>> appRealtimeCoordinatorProvider;

} // namespace dovrenta
