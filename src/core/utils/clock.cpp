#include "core/utils/clock.h"

#include <QCoroTimer>
#include <QElapsedTimer>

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

std::chrono::milliseconds SystemClock::elapsed() const
{
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return std::chrono::milliseconds(started.elapsed());
}

QCoro::Task<> SystemClock::sleep(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
}

} // namespace dovrenta
