#pragma once

#include "core/utils/json.h"
#include "features/orders/data/order_enums.h"
#include "features/orders/data/order_line_item.h"
#include "features/orders/data/order_status.h"

#include <QDateTime>
#include <QFlags>
#include <QList>
#include <QString>

#include <optional>

namespace dovrenta {

// A field of an order whose value in the service's answer a pull does not
// take (it could not be read, or a step's value was left out): the stored
// value of each stays.
enum class UnreadOrderField : quint16 {
    orderAmount = 1 << 0,
    paidAmount = 1 << 1,
    cashCollected = 1 << 2,
    storeAmountCollected = 1 << 3,
    personalAmountCollected = 1 << 4,
    paidBeforeCollection = 1 << 5,
    createdAt = 1 << 6,
    assignedAt = 1 << 7,
    outForDeliveryAt = 1 << 8,
    deliveredAt = 1 << 9,
    paymentCollectionMode = 1 << 10,
    excessResolution = 1 << 11,
    billTipAmount = 1 << 12,
    billOnlineAmount = 1 << 13,
};
Q_DECLARE_FLAGS(UnreadOrderFields, UnreadOrderField)
Q_DECLARE_OPERATORS_FOR_FLAGS(UnreadOrderFields)

// An order of the restaurant (delivery, takeaway or eat-in) as the service
// describes it. Built by fromJson from the service's JSON and by
// orderFromLocal (order_local_row.h) from a row of local_orders.
struct DeliveryOrder {
    QString id;
    QString orderNumber;
    QString customerName;
    QString customerPhone;
    QString deliveryAddress;
    std::optional<QString> googleMapsLink;
    std::optional<double> latitude;
    std::optional<double> longitude;
    double orderAmount = 0;
    std::optional<QString> billNumber;
    std::optional<QString> publicUrl;
    std::optional<QString> parcelImageUrl;
    double paidAmount = 0;
    std::optional<PaymentType> paymentType;
    QList<OrderLineItem> items;
    OrderSource orderSource = OrderSource::phoneCall;
    OrderFulfillmentType fulfillmentType = OrderFulfillmentType::delivery;
    OrderStatus status = OrderStatus::newOrder;
    std::optional<QString> orderNotes;
    std::optional<QString> assignedAgentId;
    std::optional<QString> assignedAgentName;
    double cashCollected = 0;
    std::optional<PaymentCollectionMode> paymentCollectionMode;
    double storeAmountCollected = 0;
    double personalAmountCollected = 0;
    std::optional<ExcessResolution> excessResolution;
    // What the customer had paid before the collection at the door.
    double paidBeforeCollection = 0;
    // What customers left as tips with the payments of its bills (at a table,
    // at the till): no part of its money; a tip at the door is its collection's.
    double billTipAmount = 0;
    // What its live bills hold paid other than in cash (at the till, and the
    // door's UPI they book): the online part of its income. None without a bill.
    std::optional<double> billOnlineAmount;
    std::optional<QString> collectionNote;
    std::optional<QString> deliveryProofImageUrl;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> assignedAt;
    std::optional<QDateTime> outForDeliveryAt;
    std::optional<QDateTime> deliveredAt;
    // The fields that fromJson could not read (each logged), read as 0 or
    // none: an amount that is no number within ±maxRecordAmount (the order and
    // paid amounts also when absent or null, as every order has them), a time
    // that is present but no date-time.
    UnreadOrderFields unread;
    // The fields of a step that the status says was taken (the assignment,
    // going out, the delivery and its collection) which the answer left out or
    // sent as null: the service cannot mean "none" there, so a pull keeps the
    // stored ones. A delivery whose collection mode is left out has left out
    // its whole collection.
    UnreadOrderFields leftOut;

    // Throws FormatError "Order payload must be an object." for anything but
    // an object; every field is read on its own, so one unreadable value
    // never fails the order.
    static DeliveryOrder fromJson(const Json& value);
    // This order with each unread or left out field taken from `stored`.
    DeliveryOrder withUnreadFieldsOf(const DeliveryOrder& stored) const;

    bool operator==(const DeliveryOrder&) const = default;
};

} // namespace dovrenta
