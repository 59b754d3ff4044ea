#include "core/offline/temporary_id.h"

#include "core/utils/clock.h"

#include <algorithm>

namespace dovrenta {

QString makeTemporaryId(QStringView prefix)
{
    // The clock has milliseconds; the last three digits keep ids of one
    // millisecond apart and in order.
    static qint64 last = 0;
    last = std::max(Clock::current().now().toMSecsSinceEpoch() * 1000, last + 1);
    return prefix.toString() + u'_' + QString::number(last);
}

} // namespace dovrenta
