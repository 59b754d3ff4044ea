#include "core/utils/business_clock.h"

#include "core/utils/clock.h"

namespace dovrenta {

namespace {

constexpr qint64 julianDayOfEpoch = 2'440'588;

} // namespace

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
    return businessDateOfEpochSeconds(moment.toSecsSinceEpoch());
}

QDate BusinessClock::businessDateOfEpochSeconds(qint64 seconds)
{
    const qint64 indiaSeconds = seconds + indiaOffsetSeconds;
    // Floor division: moments before 1970 fall on the day before, not after.
    const qint64 days = indiaSeconds / secondsPerDay - (indiaSeconds % secondsPerDay < 0 ? 1 : 0);
    return QDate::fromJulianDay(julianDayOfEpoch + days);
}

qint64 BusinessClock::epochSecondsOfBusinessDay(const QDate& day)
{
    Q_ASSERT(day.isValid());
    return (day.toJulianDay() - julianDayOfEpoch) * secondsPerDay - indiaOffsetSeconds;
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
