#include "core/engine/method_channel.h"

#include <QCoreApplication>

#include <coroutine>
#include <exception>

namespace dovrenta {

namespace {

// Resumes the awaiting coroutine from the event loop, after the events already
// queued, so that a call never runs inside the caller's stack.
struct NextEventLoopTurn {
    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> awaiting) const
    {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) {
            return false; // No event loop to wait for: go on at once.
        }
        QMetaObject::invokeMethod(
            application, [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
        return true;
    }

    void await_resume() const noexcept { }
};

MethodResult handlerFailure(const QString& message)
{
    return MethodResult::error(QStringLiteral("error"), message);
}

// Everything is taken by value: the channel handle that started the call may be
// gone by the time the call is delivered.
QCoro::Task<MethodResult> deliver(
    std::weak_ptr<MethodChannelRegistry> registry, QString channel, ChannelSide receiver, MethodCall call)
{
    co_await NextEventLoopTurn();
    MethodCallHandler handler;
    if (const auto live = registry.lock()) {
        handler = live->handler(channel, receiver);
    }
    if (!handler) {
        co_return MethodResult::notImplemented();
    }
    // `handler` is a copy that lives in this frame until the answer is in, so
    // the handler's captures stay valid even if it is replaced meanwhile.
    std::optional<MethodResult> result;
    try {
        result = co_await handler(std::move(call));
    } catch (const std::exception& failure) {
        result = handlerFailure(QString::fromUtf8(failure.what()));
    } catch (...) {
        result = handlerFailure(QStringLiteral("Unknown failure in the handler of %1.").arg(channel));
    }
    co_return std::move(*result);
}

} // namespace

MethodChannel::MethodChannel(
    const std::shared_ptr<MethodChannelRegistry>& registry, QString name, ChannelSide side)
    : registry_(registry)
    , name_(std::move(name))
    , side_(side)
{ }

QCoro::Task<MethodResult> MethodChannel::invokeMethod(const QString& method, const QVariant& arguments) const
{
    return deliver(registry_, name_, otherSide(side_), MethodCall { method, arguments });
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const
{
    if (const auto live = registry_.lock()) {
        live->setHandler(name_, side_, std::move(handler));
    }
}

} // namespace dovrenta
