#include "core/realtime/app_realtime_refresh_coordinator.h"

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
    } else if (!pausedPull_.isPending()) {
        pausedPull_.start(pausedPullInterval, [this] { pullWhilePaused(); });
    }
}

void AppRealtimeRefreshCoordinator::pullWhilePaused()
{
    // The orders and the dashboard have the sync controller's own periodic pull.
    pending_.unite(QSet<QString> { QStringLiteral("kitchen"), QStringLiteral("pos") });
    flush();
    pausedPull_.start(pausedPullInterval, [this] { pullWhilePaused(); });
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
