#pragma once

#include <QString>

#include <optional>

namespace dovrenta {

// The status of an order, in the order of its progress, cancelled last.
enum class OrderStatus {
    newOrder,
    preparing,
    prepared,
    packed,
    assigned,
    outForDelivery,
    delivered,
    cancelled,
};

// How an order is served.
enum class OrderFulfillmentType {
    dineIn,
    takeaway,
    delivery,
};

// The wire form of a status, such as "out_for_delivery".
inline QString orderStatusWireValue(OrderStatus status)
{
    switch (status) {
    case OrderStatus::newOrder:
        return QStringLiteral("new_order");
    case OrderStatus::preparing:
        return QStringLiteral("preparing");
    case OrderStatus::prepared:
        return QStringLiteral("prepared");
    case OrderStatus::packed:
        return QStringLiteral("packed");
    case OrderStatus::assigned:
        return QStringLiteral("assigned");
    case OrderStatus::outForDelivery:
        return QStringLiteral("out_for_delivery");
    case OrderStatus::delivered:
        return QStringLiteral("delivered");
    case OrderStatus::cancelled:
        return QStringLiteral("cancelled");
    }
    return QStringLiteral("new_order");
}

// The name a status is stored under locally, such as "outForDelivery".
inline QString orderStatusName(OrderStatus status)
{
    switch (status) {
    case OrderStatus::newOrder:
        return QStringLiteral("newOrder");
    case OrderStatus::preparing:
        return QStringLiteral("preparing");
    case OrderStatus::prepared:
        return QStringLiteral("prepared");
    case OrderStatus::packed:
        return QStringLiteral("packed");
    case OrderStatus::assigned:
        return QStringLiteral("assigned");
    case OrderStatus::outForDelivery:
        return QStringLiteral("outForDelivery");
    case OrderStatus::delivered:
        return QStringLiteral("delivered");
    case OrderStatus::cancelled:
        return QStringLiteral("cancelled");
    }
    return QStringLiteral("newOrder");
}

// The wire form of a fulfilment type: "eat_in", "takeaway" or "delivery".
inline QString orderFulfillmentTypeWireValue(OrderFulfillmentType type)
{
    switch (type) {
    case OrderFulfillmentType::dineIn:
        return QStringLiteral("eat_in");
    case OrderFulfillmentType::takeaway:
        return QStringLiteral("takeaway");
    case OrderFulfillmentType::delivery:
        return QStringLiteral("delivery");
    }
    return QStringLiteral("delivery");
}

// The name a fulfilment type is stored under locally: "dineIn", "takeaway" or "delivery".
inline QString orderFulfillmentTypeName(OrderFulfillmentType type)
{
    switch (type) {
    case OrderFulfillmentType::dineIn:
        return QStringLiteral("dineIn");
    case OrderFulfillmentType::takeaway:
        return QStringLiteral("takeaway");
    case OrderFulfillmentType::delivery:
        return QStringLiteral("delivery");
    }
    return QStringLiteral("delivery");
}

// Reads the service's status text (case-sensitive); "ready_for_delivery" and
// "packing" are older forms; any other text, and none, is a new order.
inline OrderStatus orderStatusFromApi(const std::optional<QString>& text)
{
    const QString value = text.value_or(QString());
    for (const OrderStatus status :
        { OrderStatus::preparing, OrderStatus::prepared, OrderStatus::packed, OrderStatus::assigned,
            OrderStatus::outForDelivery, OrderStatus::delivered, OrderStatus::cancelled }) {
        if (value == orderStatusWireValue(status)) {
            return status;
        }
    }
    if (value == u"ready_for_delivery") {
        return OrderStatus::prepared;
    }
    if (value == u"packing") {
        return OrderStatus::packed;
    }
    return OrderStatus::newOrder;
}

// Reads the service's fulfilment text; anything unknown, and none, is delivery.
inline OrderFulfillmentType orderFulfillmentTypeFromApi(const std::optional<QString>& text)
{
    const QString value = text.value_or(QString());
    if (value == u"eat_in" || value == u"dine_in" || value == u"dineIn") {
        return OrderFulfillmentType::dineIn;
    }
    if (value == u"takeaway" || value == u"take_away") {
        return OrderFulfillmentType::takeaway;
    }
    return OrderFulfillmentType::delivery;
}

// Reads a stored status name; older stored forms of "prepared" and "packed" are
// understood, anything else is a new order.
inline OrderStatus orderStatusFromStorage(const QString& text)
{
    if (text == u"readyForDelivery" || text == u"ready_for_delivery") {
        return OrderStatus::prepared;
    }
    if (text == u"packing") {
        return OrderStatus::packed;
    }
    for (const OrderStatus status : { OrderStatus::newOrder, OrderStatus::preparing, OrderStatus::prepared,
             OrderStatus::packed, OrderStatus::assigned, OrderStatus::outForDelivery, OrderStatus::delivered,
             OrderStatus::cancelled }) {
        if (text == orderStatusName(status)) {
            return status;
        }
    }
    return OrderStatus::newOrder;
}

// Reads a stored fulfilment name, else reads the text as the service's form.
inline OrderFulfillmentType orderFulfillmentTypeFromStorage(const QString& text)
{
    for (const OrderFulfillmentType type :
        { OrderFulfillmentType::dineIn, OrderFulfillmentType::takeaway, OrderFulfillmentType::delivery }) {
        if (text == orderFulfillmentTypeName(type)) {
            return type;
        }
    }
    return orderFulfillmentTypeFromApi(text);
}

struct OrderStatusLabel {
    // The English label of a status; a delivered eat-in order reads "Served".
    static QString labelFor(OrderStatus status, OrderFulfillmentType type)
    {
        switch (status) {
        case OrderStatus::newOrder:
            return QStringLiteral("New Order");
        case OrderStatus::preparing:
            return QStringLiteral("Preparing");
        case OrderStatus::prepared:
            return QStringLiteral("Prepared");
        case OrderStatus::packed:
            return QStringLiteral("Packed");
        case OrderStatus::assigned:
            return QStringLiteral("Assigned");
        case OrderStatus::outForDelivery:
            return QStringLiteral("Out for Delivery");
        case OrderStatus::delivered:
            return type == OrderFulfillmentType::dineIn ? QStringLiteral("Served")
                                                        : QStringLiteral("Delivered");
        case OrderStatus::cancelled:
            return QStringLiteral("Cancelled");
        }
        return QStringLiteral("New Order");
    }
};

} // namespace dovrenta
