#include "core/sync/connectivity.h"

#include <algorithm>

namespace dovrenta {

bool isOfflineResults(const QList<ConnectivityKind>& results)
{
    return std::all_of(
        results.begin(), results.end(), [](ConnectivityKind kind) { return kind == ConnectivityKind::none; });
}

} // namespace dovrenta

#include "moc_connectivity.cpp"
