#pragma once

#include "core/realtime/app_realtime_event.h"
#include "core/realtime/delayed_call.h"
#include "core/realtime/live_updates.h"
#include "core/sync/sync_resource.h"

#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace dovrenta {

// Turns the service's live events into refreshes: it collects the domains of
// "operations.changed" and "app.catch_up" events and, 300 ms after the last
// event of a burst, acts once on all of them: pulls the orders and the
// dashboard through the sync controller and has the kitchen and POS data
// that screens show fetched again, and the POS drafts pulled. The moment the
// live channel is down (found dead, refused, not open) it pulls every board
// that depends on it (orders and deliveries, kitchen, POS and drafts) at once,
// then every pausedPullInterval until the channel is live again, since no
// event will say that they changed; a full pull less than an interval ago
// (a catch-up, a paused pull) counts, so that a flapping line pulls each
// board once an interval.
class AppRealtimeRefreshCoordinator {
public:
    static constexpr std::chrono::milliseconds debounce { 300 };
    // How often the boards pull while the channel is down: none is more than
    // this (and a pull's time) behind the service.
    static constexpr std::chrono::seconds pausedPullInterval { 30 };

    // What a flush does; the provider binds them to the sync controller and
    // to the providers of the kitchen and the point of sale.
    struct Actions {
        // Starts a pull of the resource; does not wait for it.
        std::function<void(SyncResource)> syncResource;
        // The kitchen's tickets and chefs.
        std::function<void()> refreshKitchen;
        // The POS start data, daily report, bills, table details and order bills.
        std::function<void()> refreshPos;
        // The POS drafts: pulled, and the ones that wait sent.
        std::function<void()> refreshPosDrafts;
    };

    explicit AppRealtimeRefreshCoordinator(Actions actions);

    // Collects the event's domains and restarts the debounce; other events are ignored.
    void handle(const AppRealtimeEvent& event);
    // Not live: the boards pull at once (or when an interval has passed since
    // the last full pull), then every pausedPullInterval until it is live.
    void setLiveUpdates(LiveUpdates live);
    // The line may have been dead unnoticed (a resume, a network change): the
    // boards pull at once.
    void pullNow();
    // Cancels the debounce and the paused pulls; domains not yet flushed are dropped.
    void dispose();

    const QSet<QString>& pendingDomains() const { return pending_; }

private:
    void flush();
    void pullWhilePaused();
    void pullEverything();

    Actions actions_;
    QSet<QString> pending_;
    DelayedCall timer_;
    DelayedCall pausedPull_;
    // When the boards last pulled everything, on Clock::elapsed().
    std::optional<std::chrono::milliseconds> lastFullPull_;
};

} // namespace dovrenta
