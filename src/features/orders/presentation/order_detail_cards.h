#pragma once

#include "core/localization/app_translations.h"
#include "features/orders/data/delivery_order.h"

class QWidget;

namespace dovrenta {

// The cards of an order's detail screen that only show the order.
namespace order_detail_cards {

// The order number with the status chip.
QWidget* heading(const AppTranslations& texts, const DeliveryOrder& order);
// "Billing": bill number, total, paid, balance, payment and order type, cash collected.
QWidget* billing(const AppTranslations& texts, const DeliveryOrder& order);
// "Catalogue Items": one row per line with its quantity, price and total.
QWidget* items(const AppTranslations& texts, const DeliveryOrder& order);
// "Customer & Delivery": customer, phone, address, map link and coordinates.
QWidget* customer(const AppTranslations& texts, const DeliveryOrder& order);
// "Assignment & Notes": the agent, the notes and the times of the delivery.
QWidget* assignment(const AppTranslations& texts, const DeliveryOrder& order);

// "Cash", "Online"; "Dine-in", "Takeaway", "Delivery".
QString paymentTypeText(const AppTranslations& texts, PaymentType type);
QString fulfillmentTypeText(const AppTranslations& texts, OrderFulfillmentType type);

} // namespace order_detail_cards

} // namespace dovrenta
