#pragma once

#include "core/engine/method_channel.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace dovrenta::host {

// The host's side of the branding channel: "setWindowIcon" sets the window's
// icon from an icon file the application wrote, or back to the built-in icon.
class BrandingChannel {
public:
    static const QString channelName;

    BrandingChannel(const std::shared_ptr<MethodChannelRegistry>& registry, QWidget& window);
    ~BrandingChannel();
    BrandingChannel(const BrandingChannel&) = delete;
    BrandingChannel& operator=(const BrandingChannel&) = delete;

private:
    MethodResult handleCall(const MethodCall& call);
    MethodResult setWindowIcon(const QVariant& argument);

    MethodChannel channel_;
    QPointer<QWidget> window_;
};

} // namespace dovrenta::host
