/*
 * Lets the host's callback and the application's first-frame report come in either order, with the
 * callback run once.
 */
#include "core/engine/engine.h"

namespace dovrenta {

Engine::Engine(
    QWidget& contentView, std::shared_ptr<MethodChannelRegistry> channels, QStringList entryArguments)
    : contentView_(contentView)
    , channels_(std::move(channels))
    , entryArguments_(std::move(entryArguments))
{ }

void Engine::reportFirstFrame()
{
    if (hasFirstFrame_) {
        return;
    }
    hasFirstFrame_ = true;
    // Empties the member before the call, so the callback and its captures are released once it
    // has run.
    if (auto callback = std::exchange(firstFrameCallback_, nullptr)) {
        callback();
    }
}

void Engine::onFirstFrame(std::function<void()> callback)
{
    if (hasFirstFrame_) {
        if (callback) {
            callback();
        }
        return;
    }
    firstFrameCallback_ = std::move(callback);
}

} // namespace dovrenta
