#include "features/orders/data/delivery_order.h"

#include "core/sync/record_fields.h"
#include "core/utils/format_error.h"

namespace dovrenta {

namespace fields = record_fields;

namespace {

QString textOrEmpty(const Json& object, std::string_view key)
{
    return fields::text(object, key).value_or(QString());
}

// The value under `first`, or under `second` when `first` is absent or null.
const Json* firstPresent(const Json& object, std::string_view first, std::string_view second)
{
    const Json* value = fields::present(object, first);
    return value != nullptr ? value : fields::present(object, second);
}

std::optional<QString> agentName(const Json& object)
{
    const Json* agent = json::find(object, "assigned_agent");
    return agent != nullptr && agent->is_object() ? fields::text(*agent, "name") : std::nullopt;
}

} // namespace

DeliveryOrder DeliveryOrder::fromJson(const Json& value)
{
    if (!value.is_object()) {
        throw FormatError(QStringLiteral("Order payload must be an object."));
    }
    const Json* items = firstPresent(value, "items", "order_items");
    const Json* fulfillment = firstPresent(value, "order_type", "fulfillment_type");
    return DeliveryOrder{
        .id = textOrEmpty(value, "id"),
        .orderNumber = textOrEmpty(value, "order_number"),
        .customerName = textOrEmpty(value, "customer_name"),
        .customerPhone = textOrEmpty(value, "customer_phone"),
        .deliveryAddress = textOrEmpty(value, "delivery_address"),
        .googleMapsLink = fields::text(value, "google_maps_link"),
        .latitude = fields::real(value, "latitude"),
        .longitude = fields::real(value, "longitude"),
        .orderAmount = fields::real(value, "order_amount").value_or(0),
        .billNumber = fields::trimmedText(value, "bill_number"),
        .publicUrl = fields::trimmedText(value, "public_url"),
        .parcelImageUrl = fields::trimmedText(value, "parcel_image_url"),
        .paidAmount = fields::real(value, "paid_amount").value_or(0),
        .paymentType = paymentTypeFromApi(fields::text(value, "payment_type")),
        .items = items != nullptr ? orderLineItemsFromJson(*items) : QList<OrderLineItem>(),
        .orderSource = orderSourceFromApi(fields::text(value, "order_source")),
        .fulfillmentType = orderFulfillmentTypeFromApi(
            fulfillment != nullptr ? std::optional<QString>(json::textForm(*fulfillment)) : std::nullopt),
        .status = orderStatusFromApi(fields::text(value, "status")),
        .orderNotes = fields::text(value, "order_notes"),
        .assignedAgentId = fields::text(value, "assigned_agent_id"),
        .assignedAgentName = agentName(value),
        .cashCollected = fields::real(value, "cash_collected").value_or(0),
        .paymentCollectionMode = paymentCollectionModeFromApi(fields::text(value, "payment_collection_mode")),
        .storeAmountCollected = fields::real(value, "store_amount_collected").value_or(0),
        .personalAmountCollected = fields::real(value, "personal_amount_collected").value_or(0),
        .excessResolution = excessResolutionFromApi(fields::text(value, "excess_resolution")),
        .collectionNote = fields::trimmedText(value, "collection_note"),
        .deliveryProofImageUrl = fields::trimmedText(value, "delivery_proof_image_url"),
        .createdAt = fields::dateTime(value, "created_at"),
        .updatedAt = fields::dateTime(value, "updated_at"),
        .assignedAt = fields::dateTime(value, "assigned_at"),
        .outForDeliveryAt = fields::dateTime(value, "out_for_delivery_at"),
        .deliveredAt = fields::dateTime(value, "delivered_at"),
    };
}

} // namespace dovrenta
