#pragma once

#include "core/engine/method_call.h"
#include "core/engine/method_result.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <functional>

namespace dovrenta {

// The two ends of every named channel: the host program and the application.
enum class ChannelSide { Host, Application };

constexpr ChannelSide otherSide(ChannelSide side)
{
    return side == ChannelSide::Host ? ChannelSide::Application : ChannelSide::Host;
}

// Answers the calls that reach one side of a channel.
using MethodCallHandler = std::function<QCoro::Task<MethodResult>(MethodCall)>;

// A handler that answers every call at once with what `answer` returns.
MethodCallHandler immediateHandler(std::function<MethodResult(const MethodCall&)> answer);

// Connects the host side and the application side of each named channel: it
// holds at most one handler per channel and side. The host owns it for the run
// and hands it to the application with the engine; MethodChannel does the calling.
class MethodChannelRegistry {
public:
    MethodChannelRegistry() = default;
    MethodChannelRegistry(const MethodChannelRegistry&) = delete;
    MethodChannelRegistry& operator=(const MethodChannelRegistry&) = delete;

    // Replaces the handler of `side` on `channel`; an empty handler removes it.
    void setHandler(const QString& channel, ChannelSide side, MethodCallHandler handler);

    // The handler of `side` on `channel`, empty when there is none.
    MethodCallHandler handler(const QString& channel, ChannelSide side) const;

private:
    struct Ends {
        MethodCallHandler host;
        MethodCallHandler application;

        MethodCallHandler& of(ChannelSide side) { return side == ChannelSide::Host ? host : application; }
        const MethodCallHandler& of(ChannelSide side) const
        {
            return side == ChannelSide::Host ? host : application;
        }
    };

    QHash<QString, Ends> channels_;
};

} // namespace dovrenta
