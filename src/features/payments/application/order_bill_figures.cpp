#include "features/payments/application/order_bill_figures.h"

#include "core/utils/money_format.h"

#include <algorithm>

namespace dovrenta {

DeliveryOrder withBillFigures(DeliveryOrder order, const QList<PosBill>& bills)
{
    const auto bill = std::find_if(
        bills.cbegin(), bills.cend(), [](const PosBill& listed) { return listed.status != u"discarded"; });
    if (bill == bills.cend()) {
        return order;
    }
    qint64 cash = 0;
    qint64 online = 0;
    for (const PosBillPayment& payment : bill->payments) {
        (payment.paymentType == u"cash" ? cash : online) += toPaise(payment.amount);
    }
    order.billNumber = bill->billNumber;
    order.orderAmount = bill->grandTotal;
    order.paidAmount = bill->paidTotal;
    order.paymentType = bill->paidTotal <= 0
        ? std::nullopt
        : std::optional(online > cash ? PaymentType::online : PaymentType::cash);
    return order;
}

} // namespace dovrenta
