#include "features/orders/data/delivery_order.h"

#include "core/utils/format_error.h"
#include "core/utils/json.h"

namespace dovrenta {

namespace {

std::optional<QString> agentName(const Json& object)
{
    const Json* agent = json::find(object, "assigned_agent");
    return agent != nullptr && agent->is_object() ? json::readOptionalText(*agent, "name") : std::nullopt;
}

} // namespace

DeliveryOrder DeliveryOrder::fromJson(const Json& value)
{
    if (!value.is_object()) {
        throw FormatError(QStringLiteral("Order payload must be an object."));
    }
    const Json* items = json::firstPresent(value, { "items", "order_items" });
    const Json* fulfillment = json::firstPresent(value, { "order_type", "fulfillment_type" });
    return DeliveryOrder {
        .id = json::readText(value, "id"),
        .orderNumber = json::readText(value, "order_number"),
        .customerName = json::readText(value, "customer_name"),
        .customerPhone = json::readText(value, "customer_phone"),
        .deliveryAddress = json::readText(value, "delivery_address"),
        .googleMapsLink = json::readOptionalText(value, "google_maps_link"),
        .latitude = json::readOptionalDouble(value, "latitude"),
        .longitude = json::readOptionalDouble(value, "longitude"),
        .orderAmount = json::readOptionalDouble(value, "order_amount").value_or(0),
        .billNumber = json::readTrimmedText(value, "bill_number"),
        .publicUrl = json::readTrimmedText(value, "public_url"),
        .parcelImageUrl = json::readTrimmedText(value, "parcel_image_url"),
        .paidAmount = json::readOptionalDouble(value, "paid_amount").value_or(0),
        .paymentType = paymentTypeFromApi(json::readOptionalText(value, "payment_type")),
        .items = items != nullptr ? orderLineItemsFromJson(*items) : QList<OrderLineItem>(),
        .orderSource = orderSourceFromApi(json::readOptionalText(value, "order_source")),
        .fulfillmentType = orderFulfillmentTypeFromApi(
            fulfillment != nullptr ? std::optional<QString>(json::textForm(*fulfillment)) : std::nullopt),
        .status = orderStatusFromApi(json::readOptionalText(value, "status")),
        .orderNotes = json::readOptionalText(value, "order_notes"),
        .assignedAgentId = json::readOptionalText(value, "assigned_agent_id"),
        .assignedAgentName = agentName(value),
        .cashCollected = json::readOptionalDouble(value, "cash_collected").value_or(0),
        .paymentCollectionMode
        = paymentCollectionModeFromApi(json::readOptionalText(value, "payment_collection_mode")),
        .storeAmountCollected = json::readOptionalDouble(value, "store_amount_collected").value_or(0),
        .personalAmountCollected = json::readOptionalDouble(value, "personal_amount_collected").value_or(0),
        .excessResolution = excessResolutionFromApi(json::readOptionalText(value, "excess_resolution")),
        .paidBeforeCollection = json::readOptionalDouble(value, "paid_before_collection").value_or(0),
        .collectionNote = json::readTrimmedText(value, "collection_note"),
        .deliveryProofImageUrl = json::readTrimmedText(value, "delivery_proof_image_url"),
        .createdAt = json::readDateTime(value, "created_at"),
        .updatedAt = json::readDateTime(value, "updated_at"),
        .assignedAt = json::readDateTime(value, "assigned_at"),
        .outForDeliveryAt = json::readDateTime(value, "out_for_delivery_at"),
        .deliveredAt = json::readDateTime(value, "delivered_at"),
    };
}

} // namespace dovrenta
