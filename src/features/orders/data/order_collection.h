#pragma once

#include "core/utils/delivery_collection.h"
#include "features/orders/data/order_enums.h"

#include <QtGlobal>

#include <optional>

namespace dovrenta {

struct DeliveryOrder;

// The recorded collection of an order, as the collection rule reads it.
DeliveryCollection deliveryCollectionOf(const DeliveryOrder& order);

// The order's paid amount once a collection in which the customer paid
// `collectedPaise` is recorded: it pays what is left of the order, never
// more, and what was paid before stays paid.
double paidAfterCollection(const DeliveryOrder& order, qint64 collectedPaise);

// The payment type a recorded collection gives an order that has none yet:
// UPI (to either account) is paid online, cash is cash. An order that had a
// type keeps it, and a collection that paid nothing gives none.
std::optional<PaymentType> paymentTypeAfterCollection(
    const DeliveryOrder& order, PaymentCollectionMode mode, qint64 collectedPaise);

// What the order's bills hold paid other than in cash once the collection is
// recorded: the bill books what UPI paid of what was left (as the service
// books it), cash adds nothing. An order without a bill has none.
std::optional<double> billOnlineAfterCollection(
    const DeliveryOrder& order, PaymentCollectionMode mode, qint64 collectedPaise);

} // namespace dovrenta
