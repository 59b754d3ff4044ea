/*
 * Runs the parts of the container and its listener handle that need no templates, passing each
 * request on to the ContainerCore by provider id or family identity.
 */
#include "core/state/provider_container.h"

namespace dovrenta {

ProviderSubscription& ProviderSubscription::operator=(ProviderSubscription&& other) noexcept
{
    if (this != &other) {
        // A defaulted move would drop the old record without removeListener(), so the current
        // listener is ended first; on self-assignment that would end the very listener being kept.
        close();
        record_ = std::move(other.record_);
    }
    return *this;
}

void ProviderSubscription::close() noexcept
{
    // Emptying record_ first makes a repeated close(), such as the destructor's after an explicit
    // one, do nothing.
    if (auto record = std::move(record_)) {
        state_detail::ContainerCore::removeListener(record);
    }
}

ProviderContainer::ProviderContainer(std::vector<Override> overrides)
    : core_(std::make_unique<state_detail::ContainerCore>())
{
    for (auto& override : overrides) {
        core_->addOverride(override.id(), override.factory());
    }
}

ProviderContainer::~ProviderContainer() = default;

void ProviderContainer::invalidate(const state_detail::ProviderBase& provider)
{
    core_->invalidate(provider.id());
}

void ProviderContainer::reload(const state_detail::ProviderBase& provider)
{
    core_->reload(provider.id());
}

void ProviderContainer::retryFailedLoads()
{
    core_->retryFailedLoads();
}

void ProviderContainer::invalidate(const state_detail::FamilyBase& family)
{
    core_->invalidateFamily(family.identity().get());
}

bool ProviderContainer::exists(const state_detail::ProviderBase& provider) const
{
    return core_->find(provider.id()) != nullptr;
}

} // namespace dovrenta
