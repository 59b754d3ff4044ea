#pragma once

#include "features/orders/data/delivery_order.h"

#include <QString>

namespace dovrenta {

// Whether the order is one of the agent's active deliveries of today: it is
// assigned to `agentId`, assigned or out for delivery, and the first present
// of its out-for-delivery, assignment and update times falls on today's
// business day (an order with none of them is not).
bool isAgentsDeliveryToday(const DeliveryOrder& order, const QString& agentId);

} // namespace dovrenta
