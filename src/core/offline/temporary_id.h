#pragma once

#include <QString>
#include <QStringView>

namespace dovrenta {

// "<prefix>_<microseconds since the Unix epoch>", such as "customer_1768473000000000":
// the id of a record created on this device until the service names it, and
// of a queued write. Ids made by this run only grow, also within one
// millisecond, so no two are equal and their order is the order of making.
QString makeTemporaryId(QStringView prefix);

} // namespace dovrenta
