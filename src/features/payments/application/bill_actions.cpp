#include "features/payments/application/bill_actions.h"

namespace dovrenta {

BillActions BillActions::of(const PosBill& bill, const std::optional<AppUser>& user)
{
    const auto may = [&](const QStringList& keys) { return user && user->hasAnyPermission(keys); };
    const bool discarded = bill.status == u"discarded";
    const auto& order = bill.order;
    const bool tableNotFree = order && (!order->table || order->table->status != u"free");

    BillActions actions;
    // A discarded bill is closed: whatever it still shows as due is not collected.
    // Money that could not be read is neither collected nor taken as paid up.
    actions.addPaymentEnabled
        = may({ QStringLiteral("pos.settle_bill") }) && !discarded && !bill.isSettled() && bill.moneyKnown();
    actions.editInPosShown = order && bill.paidTotal <= 0 && bill.status != u"final";
    actions.markTableFreeShown = bill.isSettled() && bill.moneyKnown() && order
        && order->orderType == u"eat_in" && order->diningTableId.has_value() && tableNotFree;
    actions.markTableFreeEnabled = actions.markTableFreeShown
        && may({ QStringLiteral("tables.mark_free"), QStringLiteral("tables.change_status") });
    actions.discardShown = bill.canDiscard();
    actions.discardEnabled = actions.discardShown && may({ QStringLiteral("pos.discard_bill") });
    actions.changePayments = user && user->hasRole(AppRole::superAdmin);
    actions.checkWaitingPayment = may({ QStringLiteral("pos.settle_bill") });
    return actions;
}

} // namespace dovrenta
