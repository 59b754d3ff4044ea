#pragma once

#include "core/engine/method_channel_registry.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>

#include <memory>

namespace dovrenta {

// One side's handle on a named channel between the host and the application.
// Handles are cheap values; any number of them may name the same channel and
// side, and they share that side's one handler. A handle may outlive the
// registry: it then reaches nobody.
class MethodChannel {
public:
    MethodChannel(const std::shared_ptr<MethodChannelRegistry>& registry, QString name, ChannelSide side);

    const QString& name() const { return name_; }
    ChannelSide side() const { return side_; }

    // Calls `method` on the other side's handler and resumes with its answer.
    // The call is delivered on a later turn of the event loop, never inside this
    // function; it is answered "not implemented" when the other side has no
    // handler (or the registry is gone), and an exception escaping the handler
    // becomes an error with the code "error". The awaiting coroutine may drop
    // the task: the call is still delivered.
    QCoro::Task<MethodResult> invokeMethod(const QString& method, const QVariant& arguments = {}) const;

    // Sets the handler of this side, replacing the one set before through any
    // handle; an empty handler removes it. A call already being answered keeps
    // the handler it started with.
    void setMethodCallHandler(MethodCallHandler handler) const;

private:
    std::weak_ptr<MethodChannelRegistry> registry_;
    QString name_;
    ChannelSide side_;
};

} // namespace dovrenta
