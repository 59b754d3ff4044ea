/*
 * Passes location texts from the host into the notifier's state, both those sent as calls on the
 * channel and the one asked for at start. Both routes meet in publish(), where a text that yields
 * no location is dropped and the pending one stays.
 */
#include "core/deeplink/shared_location_intent_controller.h"

#include "core/engine/engine_context_provider.h"

#include <QDebug>

namespace dovrenta {

const QString SharedLocationIntentController::channelName
    = QStringLiteral("online.brasvella/shared_location");

SharedLocationIntentState SharedLocationIntentController::build()
{
    const EngineContext engine = ref().watch(engineContextProvider);
    const MethodChannel channel(engine.channels, channelName, ChannelSide::Application);
    // Tests the lifetime first because the handler may outlast the notifier; other methods are
    // ignored yet still answered with success.
    channel.setMethodCallHandler(immediateHandler([this, alive = lifetime()](const MethodCall& call) {
        if (alive && call.method == QLatin1String("sharedLocation")) {
            publish(call.arguments.toString());
        }
        return MethodResult::success();
    }));
    ref().onDispose([channel] { channel.setMethodCallHandler(nullptr); });
    // Runs on by itself: the host's answer comes on a later turn of the event loop.
    loadInitialLocation(channel);
    return {};
}

void SharedLocationIntentController::clear()
{
    setState({ std::nullopt, state().sequence });
}

void SharedLocationIntentController::publish(const QString& text)
{
    if (std::optional<SharedMapLocation> location = sharedMapLocationFromText(text)) {
        // The raised sequence makes the state differ even when the same place is shared twice.
        setState({ std::move(location), state().sequence + 1 });
    }
}

QCoro::Task<> SharedLocationIntentController::loadInitialLocation(MethodChannel channel)
{
    // Taken before the wait, since `this` may be gone when the answer comes.
    const Lifetime lifetime = this->lifetime();
    const QString method = QStringLiteral("getInitialSharedLocation");
    const MethodResult reply = co_await channel.invokeMethod(method);
    if (!lifetime) {
        co_return;
    }
    if (reply.isSuccess()) {
        publish(reply.value().toString());
    } else if (reply.isError()) {
        // A host without this channel (no handler) is the usual case and says nothing.
        qWarning().noquote() << "Asking the host for a shared location failed:" << reply.errorCode()
                             << reply.errorMessage();
    }
}

} // namespace dovrenta
