#pragma once

#include <QDateTime>

#include <optional>

namespace dovrenta {

// The restaurant's business day is the calendar day in India (UTC+05:30, no
// daylight saving), whatever the machine's time zone. "Now" comes from Clock.
class BusinessClock {
public:
    static constexpr qint64 indiaOffsetSeconds = 19800;
    static constexpr qint64 secondsPerDay = 86'400;

    // The India calendar date of `moment`, as midnight of that date in the
    // machine's local zone. Two results are equal exactly when they name the
    // same India date. An invalid moment gives an invalid result.
    static QDateTime dateOnly(const QDateTime& moment);

    // The India calendar date of `moment`; an invalid moment gives an invalid
    // date. Reads no time zone database, so it is cheap on long lists.
    static QDate businessDate(const QDateTime& moment);
    // The same for a moment in seconds since the epoch (as the local tables store it).
    static QDate businessDateOfEpochSeconds(qint64 seconds);
    // The first moment (seconds since the epoch) of a valid India date: the
    // moments of `day` are those from it until the next day's.
    static qint64 epochSecondsOfBusinessDay(const QDate& day);

    // The current moment shifted by the India offset and held as UTC, so that
    // its date and time fields read as the wall clock in India. For display
    // only: never pass it to dateOnly.
    static QDateTime now();

    // False when `first` is missing (or invalid).
    static bool isSameBusinessDay(const std::optional<QDateTime>& first, const QDateTime& second);

    // Whether `moment` falls on today's India date; false when it is missing.
    static bool isToday(const std::optional<QDateTime>& moment);
};

} // namespace dovrenta
