#pragma once

#include "core/state/providers.h"

#include <QAbstractListModel>
#include <QSet>

#include <algorithm>
#include <concepts>
#include <functional>
#include <vector>

namespace dovrenta {

// What a list's rows come from says about them: still loading, failed, or
// there. Views follow it (AsyncView); reload() asks for the rows again.
class RowListModelBase : public QAbstractListModel {
    Q_OBJECT

public:
    enum class Status { loading, failed, ready };

    Status status() const { return status_; }
    // The failure's text while failed.
    const QString& errorMessage() const { return errorMessage_; }
    // Loads the rows again (the source provider runs again).
    virtual void reload() = 0;

Q_SIGNALS:
    void statusChanged();

protected:
    using QAbstractListModel::QAbstractListModel;
    void setStatus(Status status, const QString& errorMessage = {});

private:
    Status status_ = Status::loading;
    QString errorMessage_;
};

// A list model over the rows of a provider of AsyncValue<std::vector<Row>> (a
// StreamProvider over Select::stream(), or a FutureProvider). Each new list of
// rows is applied by key: rows that left are removed, new ones inserted,
// moved ones moved and changed ones announced, so views keep their selection
// and scroll position (never a reset). While the source reloads or fails, the
// last rows stay. Keys should be unique; `data(row, role)` gives a row's
// value for a role.
//
//   auto* model = new RowListModel<LocalOrder>(container, localOrdersProvider,
//       [](const LocalOrder& order) { return order.id; },
//       [](const LocalOrder& order, int role) { return role == Qt::DisplayRole ? QVariant(order.customerName)
//       : QVariant(); }, this);
//   listView->setModel(model);
template <typename Row, typename Key = QString> class RowListModel final : public RowListModelBase {
public:
    using Source = ProviderListenable<AsyncValue<std::vector<Row>>>;
    using KeyOf = std::function<Key(const Row&)>;
    using Data = std::function<QVariant(const Row&, int role)>;

    RowListModel(
        ProviderContainer& container, Source source, KeyOf keyOf, Data data, QObject* parent = nullptr)
        : RowListModelBase(parent)
        , container_(container)
        , source_(std::move(source))
        , keyOf_(std::move(keyOf))
        , data_(std::move(data))
    {
        auto* scope = new ConsumerScope(container, this);
        scope->bind(source_, [this](const AsyncValue<std::vector<Row>>& rows) { show(rows); });
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        return checkIndex(index, CheckIndexOption::IndexIsValid)
            ? data_(rows_[std::size_t(index.row())], role)
            : QVariant();
    }

    const Row& rowAt(int row) const { return rows_.at(std::size_t(row)); }
    void reload() override { container_.invalidate(source_); }

private:
    void show(const AsyncValue<std::vector<Row>>& rows)
    {
        if (const std::vector<Row>* next = rows.valueOrNull()) {
            apply(*next);
        }
        if (rows.hasError() && !rows.isLoading()) {
            setStatus(Status::failed, rows.errorMessage());
        } else if (rows.hasValue()) {
            setStatus(Status::ready);
        } else {
            setStatus(Status::loading);
        }
    }

    void apply(const std::vector<Row>& next)
    {
        QSet<Key> nextKeys;
        for (const Row& row : next) {
            nextKeys.insert(keyOf_(row));
        }
        for (int index = int(rows_.size()) - 1; index >= 0; --index) {
            if (!nextKeys.contains(keys_[std::size_t(index)])) {
                removeRange(index, index);
            }
        }
        for (int index = 0; index < int(next.size()); ++index) {
            const Row& row = next[std::size_t(index)];
            const Key key = keyOf_(row);
            const auto found = std::find(keys_.begin() + index, keys_.end(), key);
            if (found == keys_.end()) {
                beginInsertRows({}, index, index);
                rows_.insert(rows_.begin() + index, row);
                keys_.insert(keys_.begin() + index, key);
                endInsertRows();
                continue;
            }
            if (const int from = int(found - keys_.begin()); from != index) {
                beginMoveRows({}, from, from, {}, index);
                std::rotate(rows_.begin() + index, rows_.begin() + from, rows_.begin() + from + 1);
                std::rotate(keys_.begin() + index, keys_.begin() + from, keys_.begin() + from + 1);
                endMoveRows();
            }
            if (!same(rows_[std::size_t(index)], row)) {
                rows_[std::size_t(index)] = row;
                Q_EMIT dataChanged(this->index(index), this->index(index));
            }
        }
        // Rows beyond the new list are left only when keys were repeated.
        if (rows_.size() > next.size()) {
            removeRange(int(next.size()), int(rows_.size()) - 1);
        }
    }

    void removeRange(int first, int last)
    {
        beginRemoveRows({}, first, last);
        rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
        keys_.erase(keys_.begin() + first, keys_.begin() + last + 1);
        endRemoveRows();
    }

    static bool same(const Row& a, const Row& b)
    {
        if constexpr (std::equality_comparable<Row>) {
            return a == b;
        } else {
            return false;
        }
    }

    ProviderContainer& container_;
    Source source_;
    KeyOf keyOf_;
    Data data_;
    std::vector<Row> rows_;
    std::vector<Key> keys_;
};

} // namespace dovrenta
