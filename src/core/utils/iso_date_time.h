#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace dovrenta {

// An ISO-8601 date-time ("2026-01-15T10:00:00.000000Z", "...+05:30", or a date
// alone). With "Z" or an offset the result is the UTC moment; without a zone it
// is local time. Nothing when the text does not parse.
std::optional<QDateTime> parseIsoDateTime(const QString& text);

// ISO-8601 text with milliseconds: "Z" after a UTC moment, an offset after a
// fixed offset, nothing after local time.
QString toIsoString(const QDateTime& moment);

} // namespace dovrenta
