#include "core/utils/business_clock.h"

#include "core/utils/clock.h"

namespace dovrenta {

QDateTime BusinessClock::dateOnly(const QDateTime& moment)
{
    if (!moment.isValid()) {
        return {};
    }
    return QDateTime(businessDate(moment), QTime(0, 0), Qt::LocalTime);
}

QDate BusinessClock::businessDate(const QDateTime& moment)
{
    if (!moment.isValid()) {
        return {};
    }
    constexpr qint64 msecsPerDay = 86'400'000;
    constexpr qint64 julianDayOfEpoch = 2'440'588;
    const qint64 indiaMsecs = moment.toMSecsSinceEpoch() + indiaOffsetSeconds * 1000;
    // Floor division: moments before 1970 fall on the day before, not after.
    const qint64 days = indiaMsecs / msecsPerDay - (indiaMsecs % msecsPerDay < 0 ? 1 : 0);
    return QDate::fromJulianDay(julianDayOfEpoch + days);
}

QDateTime BusinessClock::now()
{
    return Clock::current().now().toUTC().addSecs(indiaOffsetSeconds);
}

bool BusinessClock::isSameBusinessDay(const std::optional<QDateTime>& first, const QDateTime& second)
{
    if (!first || !first->isValid() || !second.isValid()) {
        return false;
    }
    return businessDate(*first) == businessDate(second);
}

bool BusinessClock::isToday(const std::optional<QDateTime>& moment)
{
    return isSameBusinessDay(moment, Clock::current().now());
}

} // namespace dovrenta
