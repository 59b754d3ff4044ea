#pragma once

#include "core/engine/method_channel.h"

#include <QString>

#include <memory>
#include <optional>

namespace dovrenta::host {

// The host's side of the link channel: it passes links to the application as
// "appLink" and answers the application's "getInitialAppLink" with the link
// that arrived while the channel was not open, once.
class AppLinkRelay {
public:
    static const QString channelName;

    AppLinkRelay() = default;
    ~AppLinkRelay();
    AppLinkRelay(const AppLinkRelay&) = delete;
    AppLinkRelay& operator=(const AppLinkRelay&) = delete;

    // Opens the channel on `registry`, replacing a channel opened before.
    void open(const std::shared_ptr<MethodChannelRegistry>& registry);
    // Releases the channel and forgets the pending link.
    void close();

    // Sends `link` to the application as "appLink" without waiting for an
    // answer; keeps it as the pending link, replacing any, while the channel is
    // not open.
    void deliverAppLink(const QString& link);

    const QString& pendingLink() const { return pendingLink_; }

private:
    MethodResult handleCall(const MethodCall& call);

    std::optional<MethodChannel> channel_;
    QString pendingLink_;
};

} // namespace dovrenta::host
