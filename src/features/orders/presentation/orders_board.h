#pragma once

#include "features/orders/application/orders_board_rules.h"
#include "features/orders/data/delivery_order.h"
#include "shared/widgets/row_list_model.h"

#include <QHash>
#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace dovrenta {

using OrderListModel = RowListModel<DeliveryOrder>;
using OrderRow = std::shared_ptr<const DeliveryOrder>;

// The orders of one mode of the orders screen after its filter: the list, and
// one model a board column (a status of the mode). A change of the orders,
// the user or the filter reaches the models as row inserts, removes, moves and
// changes, so the views keep their place; an order list patched from the one
// shown by changed rows (a status step) costs those rows, not whole lists.
class OrdersBoard : public QObject {
    Q_OBJECT

public:
    explicit OrdersBoard(OrdersScreenMode mode, QObject* parent = nullptr);

    // Every local order, newest first.
    void setOrders(const RowSnapshot<DeliveryOrder>& orders);
    void setUserId(const std::optional<QString>& userId);
    void setFilter(const OrdersFilter& filter);

    OrdersScreenMode mode() const { return mode_; }
    const OrdersFilter& filter() const { return filter_; }
    // How many local orders there are, before the mode and the filter.
    std::size_t storedCount() const { return orders_.size(); }
    // The filtered orders of the mode, in the source's order.
    OrderListModel* list() const { return list_.model; }
    // The filtered orders of one status; none for a status the mode shows no column of.
    OrderListModel* column(OrderStatus status) const;

Q_SIGNALS:
    // After the models have followed a change.
    void changed();

private:
    // A model and the rows it shows: the filtered orders, of one status for a column.
    struct Shown {
        OrderListModel* model;
        std::optional<OrderStatus> status;
        RowSnapshot<DeliveryOrder> rows;
    };

    bool shows(const Shown& shown, const DeliveryOrder& order) const;
    // Every model anew from the orders, by key.
    void refresh();
    // The order at `index` replaced by `row`; false when it is another order.
    bool change(int index, const OrderRow& row);
    void follow(Shown& shown, int index, const OrderRow& was, const OrderRow& row);

    OrdersScreenMode mode_;
    std::optional<QString> userId_;
    OrdersFilter filter_;
    std::vector<OrderRow> orders_;
    quint64 ordersVersion_ = 0;
    // The index in orders_ of each order, for finding its place in a model.
    QHash<QString, int> indexOf_;
    Shown list_;
    std::vector<Shown> columns_;
};

} // namespace dovrenta
