#include "core/utils/clock.h"

#include <QCoroTimer>

namespace dovrenta {

namespace {
Clock* overrideClock = nullptr;
}

Clock& Clock::current()
{
    static SystemClock systemClock;
    return overrideClock ? *overrideClock : systemClock;
}

void Clock::setCurrentForTesting(Clock* clock)
{
    overrideClock = clock;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

QCoro::Task<> SystemClock::sleep(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
}

} // namespace dovrenta
