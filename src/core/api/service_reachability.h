#pragma once

#include "core/state/providers.h"

namespace dovrenta {

// Whether the restaurant service answers: unknown until the first request of
// the run ends, reachable after any answer of the service's API (whatever its
// status; the live channel's authorisation requests count, its connecting does
// not, since its server may run apart from the service), unreachable after a
// request that got no answer at all (no connection, a time-out).
enum class ServiceReachability { unknown, reachable, unreachable };

class ServiceReachabilityNotifier : public Notifier<ServiceReachability> {
public:
    ServiceReachability build() override { return ServiceReachability::unknown; }
    void noteAnswer() { setState(ServiceReachability::reachable); }
    void noteNoAnswer() { setState(ServiceReachability::unreachable); }
};

// One for the whole run: the service is the same whichever client asked it.
inline const NotifierProvider<ServiceReachabilityNotifier> serviceReachabilityProvider {
    "serviceReachabilityProvider"
};

} // namespace dovrenta
