#pragma once

#include "features/orders/data/order_enums.h"

#include <QtGlobal>

#include <optional>

namespace dovrenta {

struct DeliveryOrder;

// Where the money collected at a delivery went, in whole paise: cash in the
// collector's hand, UPI to the store's account and UPI to the collector's own.
struct CollectedPaise {
    qint64 cash = 0;
    qint64 storeUpi = 0;
    qint64 personalUpi = 0;

    bool operator==(const CollectedPaise&) const = default;
};

// The split of one delivery's collection. A collection kept without its mode
// (recorded before the mode was kept) counts as cash, as it always did.
CollectedPaise collectedPaise(std::optional<PaymentCollectionMode> mode, double cashCollected,
    double storeAmount, double personalAmount);

// The order's paid amount once a collection with `storeAmount` for the store
// is recorded: the store amount pays what is left of the order, never more,
// and what was paid before stays paid.
double paidAfterCollection(const DeliveryOrder& order, double storeAmount);

// The payment type a recorded collection gives an order that has none yet:
// UPI is paid online, cash is cash. An order that had a type keeps it, and a
// collection that paid nothing to the store gives none.
std::optional<PaymentType> paymentTypeAfterCollection(
    const DeliveryOrder& order, PaymentCollectionMode mode, double storeAmount);

} // namespace dovrenta
