#pragma once

#include "core/state/providers.h"
#include "core/state/row_snapshot.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>

#include <algorithm>
#include <concepts>
#include <exception>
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
    // The failure while failed.
    std::exception_ptr error() const { return error_; }
    // Loads the rows again (the source provider runs again).
    virtual void reload() = 0;

Q_SIGNALS:
    void statusChanged();

protected:
    using QAbstractListModel::QAbstractListModel;
    void setStatus(Status status, std::exception_ptr error = nullptr);

private:
    Status status_ = Status::loading;
    std::exception_ptr error_;
};

// A list model over the rows of a provider of AsyncValue<RowSnapshot<Row>> (a
// StreamProvider over Select::snapshots()), of AsyncValue<std::vector<Row>>
// (a StreamProvider over Select::stream(), or a FutureProvider) or of
// AsyncValue<QList<Row>> (a repository's mapped stream). A snapshot
// patched from the one shown is applied by its edits; any other list of rows
// is applied by key: rows that left are removed, new ones inserted, moved
// ones moved and changed ones announced. Either way views keep their selection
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
    using Snapshot = RowSnapshot<Row>;
    using Source = ProviderListenable<AsyncValue<Snapshot>>;
    using VectorSource = ProviderListenable<AsyncValue<std::vector<Row>>>;
    using ListSource = ProviderListenable<AsyncValue<QList<Row>>>;
    using KeyOf = std::function<Key(const Row&)>;
    using Data = std::function<QVariant(const Row&, int role)>;

    RowListModel(
        ProviderContainer& container, Source source, KeyOf keyOf, Data data, QObject* parent = nullptr)
        : RowListModel(container, std::move(source), std::move(keyOf), std::move(data), parent,
            [](const Snapshot& next) { return next; })
    { }

    RowListModel(
        ProviderContainer& container, VectorSource source, KeyOf keyOf, Data data, QObject* parent = nullptr)
        : RowListModel(container, std::move(source), std::move(keyOf), std::move(data), parent,
            [](const std::vector<Row>& next) { return Snapshot(next); })
    { }

    RowListModel(
        ProviderContainer& container, ListSource source, KeyOf keyOf, Data data, QObject* parent = nullptr)
        : RowListModel(container, std::move(source), std::move(keyOf), std::move(data), parent,
            [](const QList<Row>& next) { return Snapshot(std::vector<Row>(next.cbegin(), next.cend())); })
    { }

    // A list model that its owner fills with show() instead of a provider.
    RowListModel(KeyOf keyOf, Data data, QObject* parent = nullptr)
        : RowListModelBase(parent)
        , reload_([] {})
        , keyOf_(std::move(keyOf))
        , data_(std::move(data))
    {
        setStatus(Status::ready);
    }

    // Shows `rows`: by its edits when it was patched from the rows shown,
    // else by key, as a provider's rows are shown.
    void show(const Snapshot& rows) { apply(rows); }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        return checkIndex(index, CheckIndexOption::IndexIsValid)
            ? data_(*rows_[std::size_t(index.row())], role)
            : QVariant();
    }

    const Row& rowAt(int row) const { return *rows_.at(std::size_t(row)); }
    void reload() override { reload_(); }

private:
    using RowPointer = typename Snapshot::RowPointer;
    using Kind = typename RowEdit<Row>::Kind;

    template <class Rows, class ToSnapshot>
    RowListModel(ProviderContainer& container, ProviderListenable<AsyncValue<Rows>> source, KeyOf keyOf,
        Data data, QObject* parent, ToSnapshot toSnapshot)
        : RowListModelBase(parent)
        , reload_([&container, source] { container.reload(source); })
        , keyOf_(std::move(keyOf))
        , data_(std::move(data))
    {
        auto* scope = new ConsumerScope(container, this);
        scope->bind(source, [this, toSnapshot](const AsyncValue<Rows>& rows) {
            if (const Rows* next = rows.valueOrNull()) {
                apply(toSnapshot(*next));
            }
            showStatus(rows);
        });
    }

    template <class Rows> void showStatus(const AsyncValue<Rows>& rows)
    {
        if (rows.hasError() && !rows.isLoading()) {
            setStatus(Status::failed, rows.error());
        } else if (rows.hasValue()) {
            setStatus(Status::ready);
        } else {
            setStatus(Status::loading);
        }
    }

    void apply(const Snapshot& next)
    {
        if (next.version() == version_) {
            return;
        }
        if (next.base() == 0 || next.base() != version_ || !follow(next.edits())
            || rows_.size() != next.size()) {
            compare(next.pointers());
        }
        version_ = next.version();
        releaseOffUiThread(std::exchange(released_, {}));
    }

    // Applies the edits of a patched snapshot; false when one does not fit.
    bool follow(const typename Snapshot::Edits& edits)
    {
        for (const RowEdit<Row>& edit : edits) {
            const int size = int(rows_.size());
            const bool fromFits = edit.from >= 0 && edit.from < size;
            const bool toFits = edit.to >= 0 && edit.to < size + (edit.kind == Kind::insert ? 1 : 0);
            const bool fits = edit.kind == Kind::remove ? fromFits
                : edit.kind == Kind::move               ? fromFits && toFits && edit.row
                                                        : toFits && edit.row;
            if (!fits) {
                return false;
            }
            switch (edit.kind) {
            case Kind::insert:
                beginInsertRows({}, edit.to, edit.to);
                rows_.insert(rows_.begin() + edit.to, edit.row);
                endInsertRows();
                break;
            case Kind::remove:
                removeRange(edit.from, edit.from);
                break;
            case Kind::move:
                moveRow(edit.from, edit.to);
                replaceRow(edit.to, edit.row);
                break;
            case Kind::change:
                replaceRow(edit.to, edit.row);
                break;
            }
        }
        return true;
    }

    // Applies any list by key.
    void compare(const std::vector<RowPointer>& next)
    {
        std::vector<Key> keys;
        keys.reserve(rows_.size());
        for (const RowPointer& row : rows_) {
            keys.push_back(keyOf_(*row));
        }
        std::vector<Key> nextKeys;
        nextKeys.reserve(next.size());
        for (const RowPointer& row : next) {
            nextKeys.push_back(keyOf_(*row));
        }
        const QSet<Key> kept(nextKeys.cbegin(), nextKeys.cend());
        // Rows that left go run by run, from the end.
        for (int last = int(rows_.size()) - 1; last >= 0; --last) {
            if (kept.contains(keys[std::size_t(last)])) {
                continue;
            }
            int first = last;
            while (first > 0 && !kept.contains(keys[std::size_t(first - 1)])) {
                --first;
            }
            removeRange(first, last);
            keys.erase(keys.begin() + first, keys.begin() + last + 1);
            last = first;
        }
        const QSet<Key> shown(keys.cbegin(), keys.cend());
        for (int index = 0; index < int(next.size()); ++index) {
            const RowPointer& row = next[std::size_t(index)];
            const Key& key = nextKeys[std::size_t(index)];
            if (!shown.contains(key)) {
                // New rows come in run by run.
                int end = index + 1;
                while (end < int(next.size()) && !shown.contains(nextKeys[std::size_t(end)])) {
                    ++end;
                }
                beginInsertRows({}, index, end - 1);
                rows_.insert(rows_.begin() + index, next.begin() + index, next.begin() + end);
                keys.insert(keys.begin() + index, nextKeys.begin() + index, nextKeys.begin() + end);
                endInsertRows();
                index = end - 1;
                continue;
            }
            const auto found = std::find(keys.begin() + index, keys.end(), key);
            if (found == keys.end()) {
                // A key repeated in the new list: shown once already.
                beginInsertRows({}, index, index);
                rows_.insert(rows_.begin() + index, row);
                keys.insert(keys.begin() + index, key);
                endInsertRows();
                continue;
            }
            if (const int from = int(found - keys.begin()); from != index) {
                moveRow(from, index);
                std::rotate(keys.begin() + index, keys.begin() + from, keys.begin() + from + 1);
            }
            replaceRow(index, row);
        }
        // Rows beyond the new list are left only when keys were repeated.
        if (rows_.size() > next.size()) {
            removeRange(int(next.size()), int(rows_.size()) - 1);
        }
    }

    // Moves one row so that it stands at `to` afterwards.
    void moveRow(int from, int to)
    {
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        if (to < from) {
            std::rotate(rows_.begin() + to, rows_.begin() + from, rows_.begin() + from + 1);
        } else {
            std::rotate(rows_.begin() + from, rows_.begin() + from + 1, rows_.begin() + to + 1);
        }
        endMoveRows();
    }

    // Shows `row` at `index`, announcing it when it differs.
    void replaceRow(int index, const RowPointer& row)
    {
        RowPointer& shown = rows_[std::size_t(index)];
        if (shown == row) {
            return;
        }
        const bool changed = !same(*shown, *row);
        released_.push_back(std::exchange(shown, row));
        if (changed) {
            Q_EMIT dataChanged(this->index(index), this->index(index));
        }
    }

    void removeRange(int first, int last)
    {
        beginRemoveRows({}, first, last);
        released_.insert(released_.end(), rows_.begin() + first, rows_.begin() + last + 1);
        rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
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

    std::function<void()> reload_;
    KeyOf keyOf_;
    Data data_;
    std::vector<RowPointer> rows_;
    quint64 version_ = 0;
    std::vector<RowPointer> released_; // rows let go of by the change being applied
};

} // namespace dovrenta
