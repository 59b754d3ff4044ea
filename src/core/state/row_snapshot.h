#pragma once

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace dovrenta {

namespace state_detail {

// Hands `doomed` to a pool thread when it would otherwise be destroyed on the
// UI thread, where freeing tens of thousands of rows would stall a frame.
template <class T> void destroyOffUiThread(T* doomed)
{
    const auto* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread()) {
        QThreadPool::globalInstance()->start([doomed] { delete doomed; });
    } else {
        delete doomed;
    }
}

} // namespace state_detail

// Lets go of `items` off the UI thread (see destroyOffUiThread).
template <class T> void releaseOffUiThread(std::vector<T>&& items)
{
    if (!items.empty()) {
        state_detail::destroyOffUiThread(new std::vector<T>(std::move(items)));
    }
}

namespace state_detail {

inline quint64 nextSnapshotVersion()
{
    static std::atomic<quint64> last { 0 };
    return ++last;
}

} // namespace state_detail

// One edit of a list, in the indexes of the list as the edits before it left
// it: a row inserted at `to`, removed from `from`, moved from `from` to `to`
// (the index it has once moved), or changed in place at `to`.
template <class Row> struct RowEdit {
    enum class Kind { insert, remove, move, change };
    Kind kind = Kind::insert;
    int from = -1;
    int to = -1;
    std::shared_ptr<const Row> row; // the new row of an insert or a change
};

// An immutable list of rows that copies share. A snapshot made by patching
// another carries the edits that turn that one (its base) into it, so a
// consumer holding the base can follow with the edits instead of comparing
// the lists. Equal snapshots are the same snapshot. The list is freed off the
// UI thread.
template <class Row> class RowSnapshot {
public:
    using RowPointer = std::shared_ptr<const Row>;
    using Edits = std::vector<RowEdit<Row>>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Row;
        using difference_type = std::ptrdiff_t;
        using pointer = const Row*;
        using reference = const Row&;

        const_iterator() = default;
        explicit const_iterator(typename std::vector<RowPointer>::const_iterator at)
            : at_(at)
        { }
        reference operator*() const { return **at_; }
        pointer operator->() const { return at_->get(); }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(at_++); }
        difference_type operator-(const const_iterator& other) const { return at_ - other.at_; }
        bool operator==(const const_iterator&) const = default;

    private:
        typename std::vector<RowPointer>::const_iterator at_;
    };

    // The empty list.
    RowSnapshot()
        : RowSnapshot(std::vector<RowPointer>(), 0, {})
    { }

    // A list with no base: a consumer compares it with what it shows.
    RowSnapshot(const std::vector<Row>& rows)
        : RowSnapshot(pointersTo(rows), 0, {})
    { }

    // A list made from the snapshot numbered `base` by `edits`; a base of 0
    // means none.
    RowSnapshot(std::vector<RowPointer> rows, quint64 base, Edits edits)
        : data_(new Data { std::move(rows), state_detail::nextSnapshotVersion(), base, std::move(edits) },
            &state_detail::destroyOffUiThread<Data>)
    { }

    std::size_t size() const { return data_->rows.size(); }
    bool empty() const { return data_->rows.empty(); }
    const Row& operator[](std::size_t index) const { return *data_->rows[index]; }
    const Row& at(std::size_t index) const { return *data_->rows.at(index); }
    const_iterator begin() const { return const_iterator(data_->rows.cbegin()); }
    const_iterator end() const { return const_iterator(data_->rows.cend()); }
    const std::vector<RowPointer>& pointers() const { return data_->rows; }

    // Distinct for every snapshot made in this run.
    quint64 version() const { return data_->version; }
    quint64 base() const { return data_->base; }
    const Edits& edits() const { return data_->edits; }

    friend bool operator==(const RowSnapshot& a, const RowSnapshot& b) { return a.data_ == b.data_; }

private:
    struct Data {
        std::vector<RowPointer> rows;
        quint64 version = 0;
        quint64 base = 0;
        Edits edits;
    };

    static std::vector<RowPointer> pointersTo(const std::vector<Row>& rows)
    {
        std::vector<RowPointer> pointers;
        pointers.reserve(rows.size());
        for (const Row& row : rows) {
            pointers.push_back(std::make_shared<const Row>(row));
        }
        return pointers;
    }

    std::shared_ptr<const Data> data_;
};

} // namespace dovrenta
