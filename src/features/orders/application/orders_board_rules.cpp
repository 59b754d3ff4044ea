#include "features/orders/application/orders_board_rules.h"

#include "shared/router/route_names.h"

#include <algorithm>

namespace dovrenta {

namespace {

constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb reassignForeground = 0xFFCA8A04;

const QList<OrderStatus> deliveryStatuses { OrderStatus::packed, OrderStatus::assigned,
    OrderStatus::outForDelivery };

bool isDelivery(const DeliveryOrder& order)
{
    return order.fulfillmentType == OrderFulfillmentType::delivery;
}

bool containsFolded(const QString& text, const QString& folded)
{
    return text.toLower().contains(folded);
}

std::optional<QRgb> backOfficeColor(OrderStatus status)
{
    switch (status) {
    case OrderStatus::newOrder:
        return 0xFF2563EB;
    case OrderStatus::preparing:
        return 0xFFD97706;
    case OrderStatus::prepared:
        return 0xFF0891B2;
    case OrderStatus::packed:
        return 0xFF059669;
    case OrderStatus::assigned:
    case OrderStatus::outForDelivery:
        return 0xFFCA8A04;
    default:
        return std::nullopt;
    }
}

std::optional<QRgb> agentColor(OrderStatus status)
{
    switch (status) {
    case OrderStatus::packed:
        return 0xFF059669;
    case OrderStatus::outForDelivery:
        return 0xFF16A34A;
    default:
        return std::nullopt; // assigned: the theme's primary colour
    }
}

OrderPrimaryAction backOfficeAction(
    OrderStep step, const char* key, const char* english, const DeliveryOrder& order, bool reassign = false)
{
    return { step, key, english, backOfficeColor(order.status), reassign ? reassignForeground : white,
        reassign };
}

std::optional<OrderPrimaryAction> agentAction(const DeliveryOrder& order)
{
    const auto action = [&](OrderStep step, const char* key, const char* english) {
        return OrderPrimaryAction { step, key, english, agentColor(order.status), white };
    };
    switch (order.status) {
    case OrderStatus::packed:
        return action(OrderStep::selfAssign, "orders.assign_to_me", "Assign to Me");
    case OrderStatus::assigned:
        return action(OrderStep::startDelivery, "orders.start_delivery", "Start Delivery");
    case OrderStatus::outForDelivery:
        return action(OrderStep::deliver, "orders.delivered", "Delivered");
    default:
        return std::nullopt;
    }
}

} // namespace

const OrdersModeInfo& ordersModeInfo(OrdersScreenMode mode)
{
    static const OrdersModeInfo admin { QStringLiteral("Orders"), OrdersFilter::allOrderStatuses(),
        std::nullopt, RouteNames::adminAllOrders };
    static const OrdersModeInfo deliveries { QStringLiteral("Deliveries"), deliveryStatuses,
        OrderFulfillmentType::delivery, RouteNames::adminOrders };
    static const OrdersModeInfo ready { QStringLiteral("Packed for Delivery"), { OrderStatus::packed },
        OrderFulfillmentType::delivery, RouteNames::adminOrders };
    static const OrdersModeInfo agent { QStringLiteral("Delivery Orders"), deliveryStatuses,
        OrderFulfillmentType::delivery, RouteNames::deliveryOrders };
    switch (mode) {
    case OrdersScreenMode::admin:
        return admin;
    case OrdersScreenMode::deliveries:
        return deliveries;
    case OrdersScreenMode::ready:
        return ready;
    case OrdersScreenMode::agent:
        return agent;
    }
    return admin;
}

OrdersScreenMode ordersModeOfRoute(const QString& routeName)
{
    if (routeName == RouteNames::adminOrders) {
        return OrdersScreenMode::deliveries;
    }
    if (routeName == RouteNames::readyOrders) {
        return OrdersScreenMode::ready;
    }
    if (routeName == RouteNames::deliveryOrders) {
        return OrdersScreenMode::agent;
    }
    return OrdersScreenMode::admin;
}

bool isBackOfficeMode(OrdersScreenMode mode)
{
    return mode != OrdersScreenMode::agent;
}

bool isOrderOfMode(OrdersScreenMode mode, const DeliveryOrder& order, const std::optional<QString>& userId)
{
    switch (mode) {
    case OrdersScreenMode::admin:
        return true;
    case OrdersScreenMode::deliveries:
        return isDelivery(order) && deliveryStatuses.contains(order.status);
    case OrdersScreenMode::ready:
        return isDelivery(order) && order.status == OrderStatus::packed;
    case OrdersScreenMode::agent:
        if (order.assignedAgentId) {
            return userId && *order.assignedAgentId == *userId;
        }
        return isDelivery(order) && order.status == OrderStatus::packed;
    }
    return false;
}

QList<OrderStatus> OrdersFilter::allOrderStatuses()
{
    return { OrderStatus::newOrder, OrderStatus::preparing, OrderStatus::prepared, OrderStatus::packed,
        OrderStatus::assigned, OrderStatus::outForDelivery, OrderStatus::delivered, OrderStatus::cancelled };
}

bool OrdersFilter::keepsEveryStatus() const
{
    return selected.isEmpty() || selected.size() == allOrderStatuses().size();
}

bool OrdersFilter::isActive() const
{
    return !search.isEmpty() || selected.size() != allOrderStatuses().size();
}

bool OrdersFilter::matches(const DeliveryOrder& order) const
{
    if (!keepsEveryStatus() && !selected.contains(order.status)) {
        return false;
    }
    if (search.isEmpty()) {
        return true;
    }
    const QString folded = search.toLower();
    if (containsFolded(order.orderNumber, folded) || containsFolded(order.customerName, folded)
        || containsFolded(order.customerPhone, folded) || containsFolded(order.deliveryAddress, folded)
        || containsFolded(order.billNumber.value_or(QString()), folded)
        || containsFolded(order.assignedAgentName.value_or(QString()), folded)) {
        return true;
    }
    return std::any_of(order.items.cbegin(), order.items.cend(),
        [&](const OrderLineItem& item) { return containsFolded(item.name, folded); });
}

void OrdersFilter::toggle(OrderStatus status, bool select)
{
    selected.removeAll(status);
    if (select) {
        selected.append(status);
    }
}

QList<OrderStatus> visibleBoardStatuses(OrdersScreenMode mode, const OrdersFilter& filter)
{
    const QList<OrderStatus>& statuses = ordersModeInfo(mode).statuses;
    if (filter.keepsEveryStatus()) {
        return statuses;
    }
    QList<OrderStatus> visible;
    std::copy_if(statuses.cbegin(), statuses.cend(), std::back_inserter(visible),
        [&](OrderStatus status) { return filter.selected.contains(status); });
    return visible.isEmpty() ? statuses : visible;
}

std::optional<OrderPrimaryAction> orderPrimaryAction(OrdersScreenMode mode, const DeliveryOrder& order)
{
    if (mode == OrdersScreenMode::agent) {
        return agentAction(order);
    }
    if (mode == OrdersScreenMode::ready) {
        return backOfficeAction(OrderStep::assignAgent, "orders.assign_agent", "Assign Agent", order);
    }
    if (isDelivery(order) && order.status == OrderStatus::packed) {
        return backOfficeAction(OrderStep::assignAgent, "orders.assign_agent", "Assign Agent", order);
    }
    if (isDelivery(order)
        && (order.status == OrderStatus::assigned || order.status == OrderStatus::outForDelivery)) {
        return backOfficeAction(
            OrderStep::assignAgent, "orders.reassign_agent", "Re-Assign Agent", order, /*reassign=*/true);
    }
    if (mode != OrdersScreenMode::admin) {
        return std::nullopt;
    }
    switch (order.status) {
    case OrderStatus::newOrder:
        return backOfficeAction(OrderStep::statusStep, "orders.start_preparing", "Start Preparing", order);
    case OrderStatus::preparing:
        return backOfficeAction(OrderStep::statusStep, "orders.mark_prepared", "Mark Prepared", order);
    case OrderStatus::prepared:
        return order.fulfillmentType == OrderFulfillmentType::dineIn
            ? backOfficeAction(OrderStep::statusStep, "orders.mark_served", "Mark Served", order)
            : backOfficeAction(OrderStep::statusStep, "orders.mark_packed", "Mark Packed", order);
    case OrderStatus::packed:
        return backOfficeAction(OrderStep::statusStep, "orders.mark_delivered", "Mark Delivered", order);
    default:
        return std::nullopt;
    }
}

std::optional<OrderStatus> nextKitchenStatus(const DeliveryOrder& order)
{
    switch (order.status) {
    case OrderStatus::newOrder:
        return OrderStatus::preparing;
    case OrderStatus::preparing:
        return OrderStatus::prepared;
    case OrderStatus::prepared:
        return order.fulfillmentType == OrderFulfillmentType::dineIn ? OrderStatus::delivered
                                                                     : OrderStatus::packed;
    case OrderStatus::packed:
        return isDelivery(order) ? std::nullopt : std::optional(OrderStatus::delivered);
    default:
        return std::nullopt;
    }
}

QString startRunMessage(const AppTranslations& texts, int updated, int skipped)
{
    QString message = texts.plural(
        "orders.start_run_started", updated, "Started {count} delivery.", "Started {count} deliveries.");
    if (skipped >= 1) {
        message += texts.plural("orders.start_run_skipped", skipped, " {count} needs a package photo.",
            " {count} need package photos.");
    }
    return message;
}

} // namespace dovrenta
