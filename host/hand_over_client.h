#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace dovrenta::host {

// Hands `link` (if any) to the instance listening at `socketPath` and asks it
// to come to the front, then waits until it has handled both (at most a few
// seconds). Resolves false when no instance could be reached.
QCoro::Task<bool> sendHandOver(QString socketPath, std::optional<QString> link);

} // namespace dovrenta::host
