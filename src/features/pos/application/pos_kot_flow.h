#pragma once

#include "features/pos/application/pos_flow_context.h"

namespace dovrenta {

class PosBillFlow;

// Send KOT / Update KOT: the order as set up at the press goes to the service
// once, from the table this installation holds, and a new order is billed.
class PosKotFlow {
public:
    PosKotFlow(PosFlowContext& context, PosBillFlow& bills)
        : context_(context)
        , bills_(bills)
    { }

    QCoro::Task<> saveOrder();

private:
    const PosState& state() const { return context_.state(); }

    // The order body of the current setup; none (with its message shown) when a check fails.
    std::optional<PosOrderRequest> orderRequest() const;
    QCoro::Task<bool> holdsTableForSending(QString tableId);
    // The order a send of `request` updates: the edited one, else the one this
    // screen created for the same mode and table.
    std::optional<QString> orderToUpdate(const PosOrderRequest& request) const;
    // After the update of an order opened from its bill: the order's bill as
    // the service now has it (that bill priced again, or a new one when it was
    // discarded) is shown; without a bill the POS starts afresh.
    QCoro::Task<> openEditedOrdersBill(PosOrder order);

    PosFlowContext& context_;
    PosBillFlow& bills_;
};

} // namespace dovrenta
