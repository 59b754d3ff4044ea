#pragma once

#include "features/pos/data/pos_bill_records.h"

namespace dovrenta {

// The three figures of a table's details. A discarded bill is neither open
// nor due: it will never be paid.
struct TableDetailsMetrics {
    qsizetype activeOrders = 0;
    qsizetype openBills = 0;
    double balanceDue = 0;

    static TableDetailsMetrics of(const PosTableDetails& details);

    bool operator==(const TableDetailsMetrics&) const = default;
};

} // namespace dovrenta
