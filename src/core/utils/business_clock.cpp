#include "core/utils/business_clock.h"

#include "core/utils/clock.h"

namespace dovrenta {

namespace {

QDate indiaDate(const QDateTime& moment)
{
    return moment.toUTC().addSecs(BusinessClock::indiaOffsetSeconds).date();
}

} // namespace

QDateTime BusinessClock::dateOnly(const QDateTime& moment)
{
    if (!moment.isValid()) {
        return {};
    }
    return QDateTime(indiaDate(moment), QTime(0, 0), Qt::LocalTime);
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
    return indiaDate(*first) == indiaDate(second);
}

bool BusinessClock::isToday(const std::optional<QDateTime>& moment)
{
    return isSameBusinessDay(moment, Clock::current().now());
}

} // namespace dovrenta
