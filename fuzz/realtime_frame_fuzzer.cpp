// Messages of the live channel: a frame that is read has an object as its
// data, and sent again as the server sends it (the data as JSON text) it
// reads as the same event.

#include "core/realtime/app_realtime_event.h"
#include "fuzz_support.h"

using namespace dovrenta;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<AppRealtimeEvent> frame
        = decodeRealtimeFrame(QString::fromUtf8(fuzz::bytesOf(data, size)));
    if (!frame) {
        return 0;
    }
    require(frame->data.is_object(), "the data of a frame is an object");
    require(fuzz::nestingDepth(frame->data) <= json::maxDepth, "nothing deeper than the limit is read");
    frame->eventId();
    frame->domains();

    const Json resent { { "event", frame->event.toStdString() }, { "data", json::dump(frame->data) } };
    require(decodeRealtimeFrame(QString::fromStdString(json::dump(resent))) == frame,
        "a frame sent again reads as the same event");
    return 0;
}
