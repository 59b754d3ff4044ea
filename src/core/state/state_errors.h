#pragma once

#include <stdexcept>
#include <string>

namespace dovrenta {

// Thrown when providers depend on each other in a circle (A watches B watches A),
// and when one provider is rebuilt over and over within a single update (an
// invalidation loop). The message names the providers on the way.
class ProviderCycleError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Thrown by a Ref whose build has ended (the provider was rebuilt, invalidated or
// its container destroyed), and by ProviderContainer::future()/Ref::future() when
// the container goes away while they wait. An operation that meets it should stop.
class ProviderDisposedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace dovrenta
