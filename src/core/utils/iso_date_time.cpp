#include "core/utils/iso_date_time.h"

namespace dovrenta {

std::optional<QDateTime> parseIsoDateTime(const QString& text)
{
    const QDateTime parsed = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    return parsed.timeSpec() == Qt::LocalTime ? parsed : parsed.toUTC();
}

QString toIsoString(const QDateTime& moment)
{
    return moment.toString(Qt::ISODateWithMs);
}

} // namespace dovrenta
