#pragma once

#include "core/database/sql/record.h"
#include "core/database/sql/session.h"
#include "core/database/sql/written_rows.h"
#include "core/state/row_snapshot.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <concepts>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace dovrenta::sql {

namespace detail {

// SQLite's order of two values of a column: NULL first, numbers by value,
// texts by their UTF-8 bytes (the BINARY collation).
inline int compareValues(const QString& a, const QString& b)
{
    if (a == b) {
        return 0;
    }
    return a.toUtf8() < b.toUtf8() ? -1 : 1;
}
inline int compareValues(const QDateTime& a, const QDateTime& b)
{
    const qint64 x = a.toMSecsSinceEpoch();
    const qint64 y = b.toMSecsSinceEpoch();
    return (x > y) - (x < y);
}
template <class T>
requires std::is_arithmetic_v<T>
int compareValues(T a, T b)
{
    return (a > b) - (a < b);
}
template <class T> int compareValues(const std::optional<T>& a, const std::optional<T>& b)
{
    if (!a || !b) {
        return int(a.has_value()) - int(b.has_value());
    }
    return compareValues(*a, *b);
}

} // namespace detail

// The rows of a one-table query, kept between runs on the worker thread and
// patched after a write: only the written rows are read again, and a copy of
// the last snapshot is edited where they left, entered or moved, in the
// query's order (tied rows in rowid order). It reads everything again when it
// has no rows yet, when the rows written are not known one by one, when the
// schema changed, after a failed run, and for a query with a limit.
//
// Runs only in jobs on the worker, one at a time.
template <RowType Row> class RowPatcher {
public:
    using Snapshot = RowSnapshot<Row>;
    using RowPointer = typename Snapshot::RowPointer;

    explicit RowPatcher(Query<Row> query)
        : query_(std::move(query))
    {
        for (const Ordering& ordering : query_.ordering()) {
            const int sign = ordering.order == SortOrder::Ascending ? 1 : -1;
            forEachColumn<typename Row::Table>([&](const auto& column) {
                if (column.spec.name == ordering.column) {
                    comparisons_.push_back([field = column.rowField, sign](const Row& a, const Row& b) {
                        return sign * detail::compareValues(a.*field, b.*field);
                    });
                }
            });
        }
    }

    // The query's rows after `written`, or nothing when they did not change.
    std::optional<Snapshot> read(Session& session, const WrittenRows& written)
    {
        try {
            const qint64 schemaVersion = session.schemaVersion();
            if (!last_ || written.all || query_.limit() || schemaVersion != schemaVersion_) {
                return readAll(session, schemaVersion);
            }
            return patch(session, written.rowids);
        } catch (...) {
            last_.reset();
            throw;
        }
    }

private:
    using Rows = std::vector<std::pair<qint64, RowPointer>>;

    std::optional<Snapshot> readAll(Session& session, qint64 schemaVersion)
    {
        const auto& where = query_.filter().conditions();
        Statement statement { build::selectWithRowid(
                                  tableSpec<typename Row::Table>(), where, query_.ordering(), 0),
            {}, Row::Table::tableName, false };
        build::appendParams(statement.params, where);
        if (query_.limit()) {
            statement.sql += " LIMIT ?";
            statement.params.emplace_back(*query_.limit());
        }
        Rows rows = readRows(session, statement);
        schemaVersion_ = schemaVersion;
        if (last_ && sameAsLast(rows)) {
            return std::nullopt;
        }
        std::vector<qint64> rowids;
        std::vector<RowPointer> pointers;
        QHash<qint64, RowPointer> byRowid;
        rowids.reserve(rows.size());
        pointers.reserve(rows.size());
        byRowid.reserve(qsizetype(rows.size()));
        for (auto& [rowid, row] : rows) {
            rowids.push_back(rowid);
            byRowid.insert(rowid, row);
            pointers.push_back(std::move(row));
        }
        byRowid_ = std::move(byRowid);
        return commit(Snapshot(std::move(pointers), 0, {}), std::move(rowids));
    }

    std::optional<Snapshot> patch(Session& session, std::vector<qint64> written)
    {
        std::sort(written.begin(), written.end());
        written.erase(std::unique(written.begin(), written.end()), written.end());
        QHash<qint64, RowPointer> fresh;
        for (auto& [rowid, row] : readRows(session, rereadStatement(written))) {
            fresh.insert(rowid, std::move(row));
        }
        std::vector<RowPointer> rows = last_->pointers();
        std::vector<qint64> rowids = rowids_;
        // Changed in place: a run that fails makes the next one read everything.
        QHash<qint64, RowPointer>& byRowid = byRowid_;
        typename Snapshot::Edits edits;
        using Kind = typename RowEdit<Row>::Kind;
        for (const qint64 rowid : written) {
            const RowPointer old = byRowid.value(rowid);
            RowPointer next = fresh.value(rowid);
            if ((!old && !next) || (old && next && same(*old, *next))) {
                continue;
            }
            int from = -1;
            if (old) {
                from = positionOf(rows, rowids, *old, rowid);
                if (from >= int(rows.size()) || rowids[std::size_t(from)] != rowid) {
                    return readAll(session, schemaVersion_); // not where it should be: start afresh
                }
                rows.erase(rows.begin() + from);
                rowids.erase(rowids.begin() + from);
            }
            if (!next) {
                byRowid.remove(rowid);
                edits.push_back({ Kind::remove, from, -1, nullptr });
                continue;
            }
            const int to = positionOf(rows, rowids, *next, rowid);
            rows.insert(rows.begin() + to, next);
            rowids.insert(rowids.begin() + to, rowid);
            byRowid.insert(rowid, next);
            const Kind kind = !old ? Kind::insert : from == to ? Kind::change : Kind::move;
            edits.push_back({ kind, from, to, std::move(next) });
        }
        if (edits.empty()) {
            return std::nullopt;
        }
        return commit(Snapshot(std::move(rows), last_->version(), std::move(edits)), std::move(rowids));
    }

    Snapshot commit(Snapshot snapshot, std::vector<qint64> rowids)
    {
        last_ = snapshot;
        rowids_ = std::move(rowids);
        return snapshot;
    }

    Statement rereadStatement(const std::vector<qint64>& rowids) const
    {
        const auto& where = query_.filter().conditions();
        Statement statement { build::selectWithRowid(
                                  tableSpec<typename Row::Table>(), where, query_.ordering(), rowids.size()),
            {}, Row::Table::tableName, false };
        build::appendParams(statement.params, where);
        statement.params.insert(statement.params.end(), rowids.begin(), rowids.end());
        return statement;
    }

    static Rows readRows(Session& session, const Statement& statement)
    {
        Rows rows;
        session.query(statement, [&](Cursor& cursor) {
            const auto indexes = locateColumns<typename Row::Table>(cursor);
            const int rowidIndex = cursor.indexOf("rowid");
            while (cursor.next()) {
                rows.emplace_back(
                    cursor.integer(rowidIndex), std::make_shared<const Row>(readRow<Row>(cursor, indexes)));
            }
        });
        return rows;
    }

    bool sameAsLast(const Rows& rows) const
    {
        if (rows.size() != rowids_.size()) {
            return false;
        }
        const auto& pointers = last_->pointers();
        for (std::size_t index = 0; index < rows.size(); ++index) {
            if (rows[index].first != rowids_[index] || !same(*rows[index].second, *pointers[index])) {
                return false;
            }
        }
        return true;
    }

    // Where (row, rowid) stands in the query's order among `rows`.
    int positionOf(const std::vector<RowPointer>& rows, const std::vector<qint64>& rowids, const Row& row,
        qint64 rowid) const
    {
        std::size_t low = 0;
        std::size_t high = rows.size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (before(*rows[middle], rowids[middle], row, rowid)) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return int(low);
    }

    bool before(const Row& a, qint64 aRowid, const Row& b, qint64 bRowid) const
    {
        for (const auto& compare : comparisons_) {
            if (const int order = compare(a, b); order != 0) {
                return order < 0;
            }
        }
        return aRowid < bRowid;
    }

    static bool same(const Row& a, const Row& b)
    {
        if constexpr (std::equality_comparable<Row>) {
            return a == b;
        } else {
            return false;
        }
    }

    Query<Row> query_;
    std::vector<std::function<int(const Row&, const Row&)>> comparisons_;
    std::optional<Snapshot> last_;
    std::vector<qint64> rowids_; // of the rows of last_, in order
    QHash<qint64, RowPointer> byRowid_;
    qint64 schemaVersion_ = -1;
};

} // namespace dovrenta::sql
