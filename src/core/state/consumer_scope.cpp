#include "core/state/consumer_scope.h"

namespace dovrenta {

ConsumerScope::ConsumerScope(ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , container_(&container)
{ }

ConsumerScope::~ConsumerScope() = default;

void ConsumerScope::clear()
{
    auto ended = std::move(subscriptions_);
    subscriptions_.clear();
}

int ConsumerScope::subscriptionCount() const
{
    int count = 0;
    for (const auto& subscription : subscriptions_) {
        count += subscription.active() ? 1 : 0;
    }
    return count;
}

} // namespace dovrenta

#include "moc_consumer_scope.cpp"
