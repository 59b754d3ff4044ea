#include "features/orders/data/order_collection.h"

#include "core/utils/money_format.h"
#include "features/orders/data/delivery_order.h"

#include <algorithm>

namespace dovrenta {

CollectedPaise collectedPaise(std::optional<PaymentCollectionMode> mode, double cashCollected,
    double storeAmount, double personalAmount)
{
    if (mode == PaymentCollectionMode::upi) {
        return { .storeUpi = toPaise(storeAmount), .personalUpi = toPaise(personalAmount) };
    }
    return { .cash = toPaise(cashCollected) };
}

double paidAfterCollection(const DeliveryOrder& order, double storeAmount)
{
    const qint64 paid = toPaise(order.paidAmount);
    const qint64 left = std::max<qint64>(addPaise(toPaise(order.orderAmount), -paid), 0);
    const qint64 paying = std::clamp<qint64>(toPaise(storeAmount), 0, left);
    return static_cast<double>(addPaise(paid, paying)) / 100.0;
}

std::optional<PaymentType> paymentTypeAfterCollection(
    const DeliveryOrder& order, PaymentCollectionMode mode, double storeAmount)
{
    if (order.paymentType || toPaise(storeAmount) <= 0) {
        return order.paymentType;
    }
    return mode == PaymentCollectionMode::upi ? PaymentType::online : PaymentType::cash;
}

} // namespace dovrenta
