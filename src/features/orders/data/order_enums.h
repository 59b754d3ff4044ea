#pragma once

#include "core/utils/delivery_collection.h"

#include <QString>

#include <optional>

// The enumerations of an order besides its status and fulfilment type
// (order_status.h): each with its wire value, the name it is stored under
// locally, and readers that fall back to a fixed value for unknown texts.
namespace dovrenta {

enum class OrderSource { phoneCall, whatsapp, walkIn, otherPlatform };
enum class PaymentType { cash, online };

inline QString orderSourceWireValue(OrderSource source)
{
    switch (source) {
    case OrderSource::phoneCall:
        return QStringLiteral("phone_call");
    case OrderSource::whatsapp:
        return QStringLiteral("whatsapp");
    case OrderSource::walkIn:
        return QStringLiteral("walk_in");
    case OrderSource::otherPlatform:
        return QStringLiteral("other_platform");
    }
    return QStringLiteral("phone_call");
}

inline QString orderSourceName(OrderSource source)
{
    switch (source) {
    case OrderSource::phoneCall:
        return QStringLiteral("phoneCall");
    case OrderSource::whatsapp:
        return QStringLiteral("whatsapp");
    case OrderSource::walkIn:
        return QStringLiteral("walkIn");
    case OrderSource::otherPlatform:
        return QStringLiteral("otherPlatform");
    }
    return QStringLiteral("phoneCall");
}

inline QString paymentTypeName(PaymentType type)
{
    return type == PaymentType::online ? QStringLiteral("online") : QStringLiteral("cash");
}

// Stored locally under the same texts as on the wire.
inline QString paymentCollectionModeName(PaymentCollectionMode mode)
{
    return paymentCollectionModeWireValue(mode);
}

// Any text but the three other wire values, and none, is a phone call.
inline OrderSource orderSourceFromApi(const std::optional<QString>& text)
{
    const QString value = text.value_or(QString());
    for (const OrderSource source :
        { OrderSource::whatsapp, OrderSource::walkIn, OrderSource::otherPlatform }) {
        if (value == orderSourceWireValue(source)) {
            return source;
        }
    }
    return OrderSource::phoneCall;
}

// Trimmed: "online" is online, any other non-blank text cash, a blank none.
inline std::optional<PaymentType> paymentTypeFromApi(const std::optional<QString>& text)
{
    const QString value = text.value_or(QString()).trimmed();
    if (value.isEmpty()) {
        return std::nullopt;
    }
    return value == u"online" ? PaymentType::online : PaymentType::cash;
}

// A stored collection mode; anything else, and none, is none.
inline std::optional<PaymentCollectionMode> paymentCollectionModeFromStorage(
    const std::optional<QString>& text)
{
    return paymentCollectionModeFromApi(text);
}

// A stored source name; anything else is a phone call.
inline OrderSource orderSourceFromStorage(const QString& text)
{
    for (const OrderSource source :
        { OrderSource::phoneCall, OrderSource::whatsapp, OrderSource::walkIn, OrderSource::otherPlatform }) {
        if (text == orderSourceName(source)) {
            return source;
        }
    }
    return OrderSource::phoneCall;
}

// A stored payment type name; anything else is cash.
inline PaymentType paymentTypeFromStorage(const QString& text)
{
    return text == u"online" ? PaymentType::online : PaymentType::cash;
}

// A blank stored text is none; otherwise as paymentTypeFromStorage.
inline std::optional<PaymentType> nullablePaymentTypeFromStorage(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return paymentTypeFromStorage(text);
}

} // namespace dovrenta
