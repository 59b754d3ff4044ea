/*
 * Each start makes its own shared flag, which the sleeping coroutine keeps by value, so
 * cancelling, restarting or destroying the object turns off that one call without ending the
 * sleep.
 */
#include "core/realtime/delayed_call.h"

#include "core/utils/clock.h"

namespace dovrenta {

void DelayedCall::start(std::chrono::milliseconds delay, std::function<void()> call)
{
    cancel();
    pending_ = std::make_shared<bool>(true);
    run(delay, pending_, std::move(call));
}

void DelayedCall::cancel()
{
    if (pending_) {
        *pending_ = false;
        pending_.reset();
    }
}

QCoro::Task<> DelayedCall::run(
    std::chrono::milliseconds delay, std::shared_ptr<bool> pending, std::function<void()> call)
{
    co_await Clock::current().sleep(delay);
    if (*pending) {
        *pending = false;
        // The flag is already false here, so the call may start this object again.
        call();
    }
}

} // namespace dovrenta
