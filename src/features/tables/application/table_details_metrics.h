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

// What the table's details show as an order's total: once the order has a
// bill (one not discarded), that bill's total, so that an order never shows
// two totals; else the order's own.
double shownOrderTotal(const PosTableDetails& details, const PosOrder& order);

} // namespace dovrenta
