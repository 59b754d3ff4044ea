#pragma once

#include <QMetaType>

namespace dovrenta {

// Whether the live channel carries the service's events: live while both
// channels are subscribed (or the channel is not running), paused from the
// moment the line is found down (dead, closed, not opened, a subscription
// refused) until the next complete subscription, refused when the realtime
// server refused this application and the channel tries again only after a
// long delay or at the user's request.
enum class LiveUpdates { live, paused, refused };

} // namespace dovrenta

Q_DECLARE_METATYPE(dovrenta::LiveUpdates)
