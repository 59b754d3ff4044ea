#include "features/orders/data/todays_deliveries.h"

#include "core/utils/business_clock.h"

namespace dovrenta {

bool isAgentsDeliveryToday(const DeliveryOrder& order, const QString& agentId)
{
    if (agentId.isEmpty() || order.assignedAgentId != agentId
        || (order.status != OrderStatus::assigned && order.status != OrderStatus::outForDelivery)) {
        return false;
    }
    const std::optional<QDateTime> relevant = order.outForDeliveryAt ? order.outForDeliveryAt
        : order.assignedAt                                           ? order.assignedAt
                                                                     : order.updatedAt;
    return BusinessClock::isToday(relevant);
}

} // namespace dovrenta
