#include "core/engine/method_channel_registry.h"

namespace dovrenta {

MethodCallHandler immediateHandler(std::function<MethodResult(const MethodCall&)> answer)
{
    return [answer = std::move(answer)](
               MethodCall call) -> QCoro::Task<MethodResult> { co_return answer(call); };
}

void MethodChannelRegistry::setHandler(const QString& channel, ChannelSide side, MethodCallHandler handler)
{
    if (handler) {
        channels_[channel].of(side) = std::move(handler);
        return;
    }
    const auto found = channels_.find(channel);
    if (found == channels_.end()) {
        return;
    }
    found->of(side) = nullptr;
    if (!found->host && !found->application) {
        channels_.erase(found);
    }
}

MethodCallHandler MethodChannelRegistry::handler(const QString& channel, ChannelSide side) const
{
    auto found = channels_.constFind(channel);
    if (found == channels_.constEnd()) {
        return {};
    }
    return found->of(side);
}

} // namespace dovrenta
