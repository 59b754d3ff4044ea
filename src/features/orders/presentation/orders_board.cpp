/*
 * Holds one filtered list model and a model for each status column, and keeps them in step with
 * the orders, the user and the filter. A snapshot that merely changes rows of the one already held
 * is applied row by row through change() and follow(); other input replaces the rows of the models
 * in refresh(). Both paths decide with shows() and rely on indexOf_ matching the positions in
 * orders_, which set the sequence of the rows. changed() is emitted after the models have their
 * new rows.
 */
#include "features/orders/presentation/orders_board.h"

#include <algorithm>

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
    , list_ { newOrderListModel(this), std::nullopt, {} }
{
    for (const OrderStatus status : ordersModeInfo(mode).statuses) {
        columns_.push_back({ newOrderListModel(this), status, {} });
    }
}

OrderListModel* OrdersBoard::column(OrderStatus status) const
{
    const auto found = std::find_if(
        columns_.cbegin(), columns_.cend(), [status](const Shown& shown) { return shown.status == status; });
    return found == columns_.cend() ? nullptr : found->model;
}

void OrdersBoard::setOrders(const RowSnapshot<DeliveryOrder>& orders)
{
    using Kind = RowEdit<DeliveryOrder>::Kind;
    const auto& edits = orders.edits();
    // Row edits count only against the version held in orders_, and a base of 0 means there is
    // none. An insert, remove or move would shift the positions kept in indexOf_, so such edits go
    // to refresh() instead.
    const bool onlyChanges = orders.base() != 0 && orders.base() == ordersVersion_ && !edits.empty()
        && std::all_of(edits.cbegin(), edits.cend(), [this](const RowEdit<DeliveryOrder>& edit) {
               return edit.kind == Kind::change && edit.row && edit.to >= 0 && edit.to < int(orders_.size());
           });
    ordersVersion_ = orders.version();
    // A row with another id makes change() return false and stops the pass. Edits applied before
    // it do no harm, since refresh() then starts over from the whole snapshot.
    if (onlyChanges && std::all_of(edits.cbegin(), edits.cend(), [this](const RowEdit<DeliveryOrder>& edit) {
            return change(edit.to, edit.row);
        })) {
        Q_EMIT changed();
        return;
    }
    orders_ = orders.pointers();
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

bool OrdersBoard::shows(const Shown& shown, const DeliveryOrder& order) const
{
    return (!shown.status || order.status == *shown.status) && isOrderOfMode(mode_, order, userId_)
        && filter_.matches(order);
}

void OrdersBoard::refresh()
{
    indexOf_.clear();
    indexOf_.reserve(qsizetype(orders_.size()));
    std::vector<OrderRow> listed;
    std::vector<std::vector<OrderRow>> byColumn(columns_.size());
    for (int index = 0; index < int(orders_.size()); ++index) {
        const OrderRow& order = orders_[std::size_t(index)];
        // Orders the filter hides are indexed too: follow() needs their position when a later
        // change brings them into a model.
        indexOf_.insert(order->id, index);
        if (!shows(list_, *order)) {
            continue;
        }
        listed.push_back(order);
        for (std::size_t column = 0; column < columns_.size(); ++column) {
            if (columns_[column].status == order->status) {
                byColumn[column].push_back(order);
            }
        }
    }
    // Base 0 and no edits say that these rows follow from no earlier version.
    list_.rows = RowSnapshot<DeliveryOrder>(std::move(listed), 0, {});
    list_.model->show(list_.rows);
    for (std::size_t column = 0; column < columns_.size(); ++column) {
        columns_[column].rows = RowSnapshot<DeliveryOrder>(std::move(byColumn[column]), 0, {});
        columns_[column].model->show(columns_[column].rows);
    }
    Q_EMIT changed();
}

bool OrdersBoard::change(int index, const OrderRow& row)
{
    // A copy of the pointer, as the slot is overwritten before follow() compares the old order
    // with the new one.
    const OrderRow was = orders_[std::size_t(index)];
    if (was->id != row->id) {
        return false;
    }
    orders_[std::size_t(index)] = row;
    follow(list_, index, was, row);
    for (Shown& column : columns_) {
        follow(column, index, was, row);
    }
    return true;
}

// Tells the model of `shown` of the order at `index` that changed from `was`
// to `row`: it comes, goes or changes in place.
void OrdersBoard::follow(Shown& shown, int index, const OrderRow& was, const OrderRow& row)
{
    using Edit = RowEdit<DeliveryOrder>;
    const bool before = shows(shown, *was);
    const bool after = shows(shown, *row);
    if (!before && !after) {
        return;
    }
    // The model lists its orders in the order of orders_: its place is the
    // first of its rows that stands after `index`, or `index` itself.
    std::vector<OrderRow> rows = shown.rows.pointers();
    // With rows from indexes 1 and 4 shown, an order at index 3 that enters lands at position 1,
    // before the row of 4. The order at index 4, when it changes or leaves, is found at position 1
    // as well.
    const auto place = std::lower_bound(rows.begin(), rows.end(), index,
        [this](const OrderRow& shownRow, int at) { return indexOf_.value(shownRow->id) < at; });
    const int position = int(place - rows.begin());
    Edit edit;
    if (before && after) {
        *place = row;
        edit = { Edit::Kind::change, position, position, row };
    } else if (before) {
        rows.erase(place);
        edit = { Edit::Kind::remove, position, -1, nullptr };
    } else {
        rows.insert(place, row);
        edit = { Edit::Kind::insert, -1, position, row };
    }
    // The previous version becomes the base, which ties the single edit to the rows the model
    // shows now.
    shown.rows = RowSnapshot<DeliveryOrder>(std::move(rows), shown.rows.version(), { edit });
    shown.model->show(shown.rows);
}

} // namespace dovrenta

#include "moc_orders_board.cpp"
