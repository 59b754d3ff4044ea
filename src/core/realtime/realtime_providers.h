#pragma once

#include "core/realtime/app_realtime_refresh_coordinator.h"
#include "core/realtime/app_realtime_service.h"
#include "core/state/providers.h"

#include <QDateTime>

#include <memory>

namespace dovrenta {

// Whether the current live channel carries the service's events; the shell's
// notice says so while it does not.
class LiveUpdatesNotifier : public Notifier<LiveUpdates> {
public:
    LiveUpdates build() override { return LiveUpdates::live; }
    void set(LiveUpdates live) { setState(live); }
};
inline const NotifierProvider<LiveUpdatesNotifier> liveUpdatesProvider { "liveUpdatesProvider" };

// When a refused live channel is tried again (wall-clock time, for the
// notice); invalid while it is not refused.
class LiveRetryAtNotifier : public Notifier<QDateTime> {
public:
    QDateTime build() override { return {}; }
    void set(QDateTime retryAt) { setState(std::move(retryAt)); }
};
inline const NotifierProvider<LiveRetryAtNotifier> liveRetryAtProvider { "liveRetryAtProvider" };

// The build's realtime options (host, port, scheme, key); tests point them at the sandbox.
extern const Provider<AppConfigOptions> realtimeOptionsProvider;

// The live channel of the current tenant over the configured HTTP client:
// a new client, not started, whenever either changes; the old one is disposed.
// Its authorisation answers tell the service's reachability, it renews an
// ended session through the API client, and its state feeds liveUpdatesProvider.
extern const Provider<std::shared_ptr<AppRealtimeService>> appRealtimeServiceProvider;

// While a user is signed in: a coordinator that listens to the live channel,
// and the channel started; without a user the channel is stopped (and the
// provider's value is null). Rebuilt with the user and with the channel.
extern const Provider<std::shared_ptr<AppRealtimeRefreshCoordinator>> appRealtimeCoordinatorProvider;

} // namespace dovrenta
