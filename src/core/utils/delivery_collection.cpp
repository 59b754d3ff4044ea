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

CollectionMoney collectionMoney(const DeliveryCollection& collection)
{
    const qint64 order = nonNegativePaise(collection.orderAmount);
    qint64 store = nonNegativePaise(collection.storeAmount);
    qint64 personal = nonNegativePaise(collection.personalAmount);
    if (!collection.mode && store == 0 && personal == 0) {
        store = nonNegativePaise(collection.cashCollected);
    }
    const qint64 received = addPaise(store, personal);
    const qint64 excess = collection.excessResolution ? std::max<qint64>(received - order, 0) : 0;

    CollectionMoney money;
    money.paid = std::min(received, order);
    money.balance = order - money.paid;
    const qint64 offPersonal = std::min(excess, personal);
    personal -= offPersonal;
    store -= excess - offPersonal;
    if (collection.mode == PaymentCollectionMode::upi) {
        money.storeUpi = store;
        money.personalUpi = personal;
        money.heldForStore = personal;
    } else {
        money.cash = addPaise(store, personal);
        money.heldForStore = money.cash;
    }
    if (collection.excessResolution == ExcessResolution::tip) {
        money.tip = excess;
    } else {
        money.changeReturned = excess;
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
    return { .gross = money.paid, .online = addPaise(money.storeUpi, money.personalUpi) };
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
    sum.heldForStore = addPaise(sum.heldForStore, money.heldForStore);
    return sum;
}

} // namespace dovrenta
