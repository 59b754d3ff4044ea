#include "features/orders/data/order_snapshots.h"

#include "features/orders/data/order_local_row.h"

namespace dovrenta {

namespace {

std::shared_ptr<const DeliveryOrder> orderOf(const std::shared_ptr<const LocalOrder>& row)
{
    return std::make_shared<const DeliveryOrder>(orderFromLocal(*row));
}

} // namespace

OrderSnapshots::Snapshot OrderSnapshots::follow(const RowSnapshot<LocalOrder>& rows)
{
    using Kind = RowEdit<LocalOrder>::Kind;
    if (!last_ || rows.base() == 0 || rows.base() != lastRowsVersion_) {
        std::vector<Snapshot::RowPointer> orders;
        orders.reserve(rows.size());
        for (const auto& row : rows.pointers()) {
            orders.push_back(orderOf(row));
        }
        last_ = Snapshot(std::move(orders), 0, {});
    } else {
        std::vector<Snapshot::RowPointer> orders = last_->pointers();
        Snapshot::Edits edits;
        edits.reserve(rows.edits().size());
        for (const RowEdit<LocalOrder>& edit : rows.edits()) {
            std::shared_ptr<const DeliveryOrder> order = edit.row ? orderOf(edit.row) : nullptr;
            switch (edit.kind) {
            case Kind::insert:
                orders.insert(orders.begin() + edit.to, order);
                break;
            case Kind::remove:
                orders.erase(orders.begin() + edit.from);
                break;
            case Kind::move:
                orders.erase(orders.begin() + edit.from);
                orders.insert(orders.begin() + edit.to, order);
                break;
            case Kind::change:
                orders[std::size_t(edit.to)] = order;
                break;
            }
            edits.push_back({ RowEdit<DeliveryOrder>::Kind(int(edit.kind)), edit.from, edit.to, order });
        }
        last_ = Snapshot(std::move(orders), last_->version(), std::move(edits));
    }
    lastRowsVersion_ = rows.version();
    return *last_;
}

} // namespace dovrenta
