#include "core/realtime/app_realtime_refresh_coordinator.h"

#include "core/utils/clock.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace dovrenta {

namespace {

bool holdsAny(const QSet<QString>& domains, std::initializer_list<const char16_t*> names)
{
    for (const char16_t* name : names) {
        if (domains.contains(QString::fromUtf16(name))) {
            return true;
        }
    }
    return false;
}

// The domains whose flush pulls every board a live event keeps current (the
// dashboard has the sync controller's own periodic pull).
const QSet<QString>& everyBoard()
{
    static const QSet<QString> boards { QStringLiteral("orders"), QStringLiteral("kitchen"),
        QStringLiteral("pos") };
    return boards;
}

} // namespace

AppRealtimeRefreshCoordinator::AppRealtimeRefreshCoordinator(Actions actions)
    : actions_(std::move(actions))
{ }

void AppRealtimeRefreshCoordinator::handle(const AppRealtimeEvent& event)
{
    if (event.event != u"operations.changed" && event.event != u"app.catch_up") {
        return;
    }
    pending_.unite(event.domains());
    timer_.start(debounce, [this] { flush(); });
}

void AppRealtimeRefreshCoordinator::setLiveUpdates(LiveUpdates live)
{
    if (live == LiveUpdates::live) {
        pausedPull_.cancel();
        return;
    }
    if (pausedPull_.isPending()) {
        return;
    }
    std::chrono::milliseconds wait(0);
    if (lastFullPull_) {
        const std::chrono::milliseconds since = Clock::current().elapsed() - *lastFullPull_;
        wait = std::max(std::chrono::milliseconds(0), std::chrono::milliseconds(pausedPullInterval) - since);
    }
    if (wait.count() == 0) {
        pullWhilePaused();
    } else {
        pausedPull_.start(wait, [this] { pullWhilePaused(); });
    }
}

void AppRealtimeRefreshCoordinator::pullNow()
{
    pullEverything();
    if (pausedPull_.isPending()) {
        pausedPull_.start(pausedPullInterval, [this] { pullWhilePaused(); });
    }
}

void AppRealtimeRefreshCoordinator::pullWhilePaused()
{
    pullEverything();
    pausedPull_.start(pausedPullInterval, [this] { pullWhilePaused(); });
}

void AppRealtimeRefreshCoordinator::pullEverything()
{
    pending_.unite(everyBoard());
    flush();
}

void AppRealtimeRefreshCoordinator::dispose()
{
    pausedPull_.cancel();
    timer_.cancel();
    pending_.clear();
}

void AppRealtimeRefreshCoordinator::flush()
{
    const QSet<QString> domains = std::exchange(pending_, {});
    if (domains.contains(QStringLiteral("*")) || domains.contains(everyBoard())) {
        lastFullPull_ = Clock::current().elapsed();
    }
    if (holdsAny(domains, { u"*", u"orders", u"deliveries" })) {
        actions_.syncResource(SyncResource::orders);
    }
    if (holdsAny(domains, { u"*", u"dashboard", u"reports" })) {
        actions_.syncResource(SyncResource::dashboard);
    }
    if (holdsAny(domains, { u"*", u"kitchen" })) {
        actions_.refreshKitchen();
    }
    if (holdsAny(domains, { u"*", u"pos", u"tables", u"bills", u"payments", u"kitchen" })) {
        actions_.refreshPos();
    }
    if (holdsAny(domains, { u"*", u"pos" })) {
        actions_.refreshPosDrafts();
    }
}

} // namespace dovrenta
