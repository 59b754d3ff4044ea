#include "core/utils/delivery_collection.h"

#include "core/utils/money_format.h"

#include <algorithm>

namespace dovrenta {

namespace {

qint64 nonNegativePaise(double rupees)
{
    return std::max<qint64>(toPaise(rupees), 0);
}

} // namespace

bool hasCollection(const DeliveryCollection& collection)
{
    return collection.mode || toPaise(collection.cashCollected) > 0 || toPaise(collection.storeAmount) > 0
        || toPaise(collection.personalAmount) > 0;
}

qint64 paidBeforePaise(const DeliveryCollection& collection)
{
    return std::min(nonNegativePaise(collection.paidBefore), nonNegativePaise(collection.orderAmount));
}

qint64 amountDuePaise(const DeliveryCollection& collection)
{
    return nonNegativePaise(collection.orderAmount) - paidBeforePaise(collection);
}

CollectionMoney collectionMoney(const DeliveryCollection& collection)
{
    const qint64 due = amountDuePaise(collection);
    qint64 store = nonNegativePaise(collection.storeAmount);
    qint64 personal = nonNegativePaise(collection.personalAmount);
    if (!collection.mode && store == 0 && personal == 0) {
        store = nonNegativePaise(collection.cashCollected);
    }
    const qint64 received = addPaise(store, personal);
    const qint64 excess = std::max<qint64>(received - due, 0);

    CollectionMoney money;
    money.paid = std::min(received, due);
    money.balance = due - money.paid;
    if (collection.mode == PaymentCollectionMode::upi) {
        money.storeUpi = store;
        money.personalUpi = personal;
        // A tip or change he settles comes off what he holds, below 0 when the
        // store's account received it; the customer's excess only as far as
        // his own account holds it (the rest the store's account holds).
        money.heldForStore = personal - (collection.excessResolution ? excess : std::min(excess, personal));
    } else {
        money.cash = received - excess;
        money.heldForStore = money.cash;
    }
    if (collection.excessResolution == ExcessResolution::tip) {
        money.tip = excess;
    } else if (collection.excessResolution == ExcessResolution::changeReturned) {
        money.changeReturned = excess;
    } else {
        money.excess = excess;
    }
    return money;
}

DeliveredIncome deliveredIncome(const DeliveryCollection& collection, bool paidOnline)
{
    if (!hasCollection(collection)) {
        const qint64 amount = nonNegativePaise(collection.orderAmount);
        return { .gross = amount, .online = paidOnline ? amount : 0 };
    }
    const CollectionMoney money = collectionMoney(collection);
    const qint64 before = paidBeforePaise(collection);
    // UPI beyond the amount due is received, but it is not the order's money:
    // online income counts only what paid the order.
    return { .gross = addPaise(before, money.paid),
        .online
        = addPaise(paidOnline ? before : 0, collection.mode == PaymentCollectionMode::upi ? money.paid : 0) };
}

DeliveredIncome withBillsOnline(DeliveredIncome income, std::optional<qint64> billOnlinePaise)
{
    if (billOnlinePaise) {
        income.online = std::clamp<qint64>(*billOnlinePaise, 0, income.gross);
    }
    return income;
}

CollectionMoney& operator+=(CollectionMoney& sum, const CollectionMoney& money)
{
    sum.paid = addPaise(sum.paid, money.paid);
    sum.balance = addPaise(sum.balance, money.balance);
    sum.cash = addPaise(sum.cash, money.cash);
    sum.storeUpi = addPaise(sum.storeUpi, money.storeUpi);
    sum.personalUpi = addPaise(sum.personalUpi, money.personalUpi);
    sum.tip = addPaise(sum.tip, money.tip);
    sum.changeReturned = addPaise(sum.changeReturned, money.changeReturned);
    sum.excess = addPaise(sum.excess, money.excess);
    sum.heldForStore = addPaise(sum.heldForStore, money.heldForStore);
    return sum;
}

} // namespace dovrenta
