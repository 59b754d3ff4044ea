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

} // namespace dovrenta
