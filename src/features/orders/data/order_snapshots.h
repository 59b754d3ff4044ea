#pragma once

#include "core/database/tables/local_orders.h"
#include "core/state/row_snapshot.h"
#include "features/orders/data/delivery_order.h"

#include <memory>
#include <optional>

namespace dovrenta {

// Turns the snapshots of local_orders rows into snapshots of their orders. A
// row snapshot patched from the one before is followed by its edits, so only
// the rows a write touched are read into orders again; any other is read
// whole. Runs on the database worker, one snapshot at a time.
class OrderSnapshots {
public:
    using Snapshot = RowSnapshot<DeliveryOrder>;

    Snapshot follow(const RowSnapshot<LocalOrder>& rows);

private:
    std::optional<Snapshot> last_;
    quint64 lastRowsVersion_ = 0;
};

} // namespace dovrenta
