#pragma once

#include <QCoroTask>
#include <QDateTime>

#include <chrono>

namespace dovrenta {

// The one source of the current time and of waits in the application's logic.
// Product code asks Clock::current(); tests install a fake clock so that
// time-outs, back-off and "stale after 90 s" run without real waiting.
class Clock {
public:
    virtual ~Clock() = default;

    // The current instant, in UTC. It jumps when the machine's clock is set.
    virtual QDateTime now() const = 0;

    // Time since an arbitrary start that only ever runs forward at its own
    // pace, whatever the wall clock does: every wait and time-out is measured
    // on it, never on now().
    virtual std::chrono::milliseconds elapsed() const = 0;

    // Resumes the awaiting coroutine once `duration` has passed on elapsed().
    virtual QCoro::Task<> sleep(std::chrono::milliseconds duration) = 0;

    static Clock& current();

    // Makes `clock` the current clock until it is reset with nullptr. For tests only.
    static void setCurrentForTesting(Clock* clock);
};

// The machine's clock, with waits on Qt timers (monotonic, as elapsed() is).
class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    std::chrono::milliseconds elapsed() const override;
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;
};

} // namespace dovrenta
