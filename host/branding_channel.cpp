/*
 * Answers the application's requests to change the window icon. A call is matched by name and ends
 * in setWindowIcon(), which picks the icon first and touches the window last, so a failed load
 * leaves the present icon in place.
 */
#include "host/branding_channel.h"

#include "host/window_icon.h"

namespace dovrenta::host {

const QString BrandingChannel::channelName = QStringLiteral("dovrenta/branding");

BrandingChannel::BrandingChannel(const std::shared_ptr<MethodChannelRegistry>& registry, QWidget& window)
    : channel_(registry, channelName, ChannelSide::Host)
    , window_(&window)
{
    channel_.setMethodCallHandler(
        immediateHandler([this](const MethodCall& call) { return handleCall(call); }));
}

BrandingChannel::~BrandingChannel()
{
    // The handler captures this, so it must be gone before the object is.
    channel_.setMethodCallHandler(nullptr);
}

MethodResult BrandingChannel::handleCall(const MethodCall& call)
{
    if (call.method == QLatin1String("setWindowIcon")) {
        return setWindowIcon(call.arguments);
    }
    return MethodResult::notImplemented();
}

MethodResult BrandingChannel::setWindowIcon(const QVariant& argument)
{
    QIcon icon = builtInWindowIcon();
    // An argument that is not a string, or a missing one, keeps the built-in icon; an empty string
    // still goes to the file loader.
    if (argument.typeId() == QMetaType::QString) {
        std::optional<QIcon> fromFile = loadWindowIconFile(argument.toString());
        if (!fromFile) {
            return MethodResult::error(
                QStringLiteral("invalid_icon"), QStringLiteral("Cannot load restaurant icon."));
        }
        icon = std::move(*fromFile);
    }
    // The QPointer turns null once the window is destroyed; the call then succeeds without effect.
    if (window_) {
        window_->setWindowIcon(icon);
    }
    return MethodResult::success();
}

} // namespace dovrenta::host
