#include "features/orders/presentation/orders_board.h"

namespace dovrenta {

namespace {

OrderListModel* newOrderListModel(QObject* parent)
{
    return new OrderListModel([](const DeliveryOrder& order) { return order.id; },
        [](const DeliveryOrder& order, int role) {
            switch (role) {
            case Qt::DisplayRole:
                return QVariant(order.orderNumber);
            case Qt::AccessibleTextRole:
                return QVariant(order.orderNumber + u' ' + order.customerName);
            default:
                return QVariant();
            }
        },
        parent);
}

} // namespace

OrdersBoard::OrdersBoard(OrdersScreenMode mode, QObject* parent)
    : QObject(parent)
    , mode_(mode)
    , list_(newOrderListModel(this))
{
    for (const OrderStatus status : ordersModeInfo(mode).statuses) {
        columns_.emplace(status, newOrderListModel(this));
    }
}

OrderListModel* OrdersBoard::column(OrderStatus status) const
{
    const auto found = columns_.find(status);
    return found == columns_.end() ? nullptr : found->second;
}

void OrdersBoard::setOrders(std::vector<OrderRow> orders)
{
    orders_ = std::move(orders);
    refresh();
}

void OrdersBoard::setUserId(const std::optional<QString>& userId)
{
    if (userId_ != userId) {
        userId_ = userId;
        refresh();
    }
}

void OrdersBoard::setFilter(const OrdersFilter& filter)
{
    if (!(filter_ == filter)) {
        filter_ = filter;
        refresh();
    }
}

void OrdersBoard::refresh()
{
    std::vector<OrderRow> shown;
    std::map<OrderStatus, std::vector<OrderRow>> byStatus;
    for (const OrderRow& order : orders_) {
        if (isOrderOfMode(mode_, *order, userId_) && filter_.matches(*order)) {
            shown.push_back(order);
            if (columns_.count(order->status) != 0) {
                byStatus[order->status].push_back(order);
            }
        }
    }
    list_->show(RowSnapshot<DeliveryOrder>(std::move(shown), 0, {}));
    for (const auto& [status, model] : columns_) {
        model->show(RowSnapshot<DeliveryOrder>(std::move(byStatus[status]), 0, {}));
    }
    Q_EMIT changed();
}

} // namespace dovrenta
