#pragma once

#include <QMetaType>

namespace dovrenta {

// Whether the live channel carries the service's events: live while both
// channels are subscribed (or the channel is not running), paused while it has
// been down for longer than one reconnection, refused when the realtime server
// refused this application and the channel no longer tries.
enum class LiveUpdates { live, paused, refused };

} // namespace dovrenta

Q_DECLARE_METATYPE(dovrenta::LiveUpdates)
