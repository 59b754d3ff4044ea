/*
 * Works out a table's figures and order totals from its loaded details, passing over discarded
 * bills in both.
 */
#include "features/tables/application/table_details_metrics.h"

namespace dovrenta {

TableDetailsMetrics TableDetailsMetrics::of(const PosTableDetails& details)
{
    TableDetailsMetrics metrics;
    metrics.activeOrders = details.orders.size();
    for (const PosBill& bill : details.bills) {
        if (bill.isDiscarded()) {
            continue;
        }
        metrics.openBills += bill.isSettled() ? 0 : 1;
        metrics.balanceDue += bill.balanceDue;
    }
    return metrics;
}

double shownOrderTotal(const PosTableDetails& details, const PosOrder& order)
{
    for (const PosBill& bill : details.bills) {
        // A bill may have no order, so that is tested before the ids; the first match wins.
        if (!bill.isDiscarded() && bill.order && bill.order->id == order.id) {
            return bill.grandTotal;
        }
    }
    return order.grandTotal;
}

} // namespace dovrenta
