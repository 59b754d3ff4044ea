/*
 * Passes links from the host to the application, pushing them while the channel is open and
 * otherwise holding the latest one. A held link survives a later open() and leaves on the
 * application's first query; close() discards it.
 */
#include "host/app_link_relay.h"

namespace dovrenta::host {

const QString AppLinkRelay::channelName = QStringLiteral("online.brasvella/app_link");

AppLinkRelay::~AppLinkRelay()
{
    close();
}

void AppLinkRelay::open(const std::shared_ptr<MethodChannelRegistry>& registry)
{
    // The old handler is taken off before emplace() destroys the channel it belongs to.
    if (channel_) {
        channel_->setMethodCallHandler(nullptr);
    }
    channel_.emplace(registry, channelName, ChannelSide::Host);
    channel_->setMethodCallHandler(
        immediateHandler([this](const MethodCall& call) { return handleCall(call); }));
}

void AppLinkRelay::close()
{
    if (channel_) {
        channel_->setMethodCallHandler(nullptr);
        channel_.reset();
    }
    pendingLink_.clear();
}

void AppLinkRelay::deliverAppLink(const QString& link)
{
    if (channel_) {
        // Nobody waits for the answer; the call is delivered all the same.
        channel_->invokeMethod(QStringLiteral("appLink"), link);
    } else {
        pendingLink_ = link;
    }
}

MethodResult AppLinkRelay::handleCall(const MethodCall& call)
{
    if (call.method != QLatin1String("getInitialAppLink")) {
        return MethodResult::notImplemented();
    }
    if (pendingLink_.isEmpty()) {
        return MethodResult::success();
    }
    // exchange() empties the pending link while returning it, so a second query gets an empty
    // success.
    return MethodResult::success(std::exchange(pendingLink_, QString()));
}

} // namespace dovrenta::host
