/*
 * Collects a filter, an ordering and a limit through chained calls, then turns them into a
 * parameterized select or count. The SQL builder is told only whether a limit exists; its value is
 * bound as a parameter. Parameters must keep the order of their placeholders: filter values first,
 * the limit last.
 */
#pragma once

#include "core/database/sql/statement.h"

#include <optional>
#include <vector>

namespace dovrenta::sql {

// A selection from one table: a filter, an ordering and an optional limit.
template <RowType Row> class Query {
public:
    Query& where(const Filter<Row>& filter)
    {
        // Repeated calls narrow the selection: where(a).where(b) needs both to hold.
        filter_ = std::move(filter_) && filter;
        return *this;
    }

    template <class T> Query& orderBy(const Column<Row, T>& column, SortOrder order = SortOrder::Ascending)
    {
        // Calls add up as further sort keys. The name is kept as a view, so its characters must
        // outlive the query.
        orderBy_.push_back({ column.spec.name, order });
        return *this;
    }

    Query& limit(qint64 count)
    {
        // Unlike where() and orderBy(), a later call replaces the earlier value.
        limit_ = count;
        return *this;
    }

    const Filter<Row>& filter() const { return filter_; }
    const std::vector<Ordering>& ordering() const { return orderBy_; }
    std::optional<qint64> limit() const { return limit_; }

private:
    Filter<Row> filter_;
    std::vector<Ordering> orderBy_;
    std::optional<qint64> limit_;
};

template <RowType Row> Statement selectStatement(const Query<Row>& query)
{
    using Table = typename Row::Table;
    const auto& where = query.filter().conditions();
    Statement statement { build::select(
                              tableSpec<Table>(), where, query.ordering(), query.limit().has_value()),
        {}, Table::tableName, false };
    build::appendParams(statement.params, where);
    if (query.limit()) {
        statement.params.emplace_back(*query.limit());
    }
    return statement;
}

// Counts the rows the query selects (its ordering does not matter).
template <RowType Row> Statement countStatement(const Query<Row>& query)
{
    using Table = typename Row::Table;
    const auto& where = query.filter().conditions();
    // A limit caps the count as well: with 25 matching rows and a limit of 10, the result is 10.
    Statement statement { build::count(Table::tableName, where, query.limit().has_value()), {},
        Table::tableName, false };
    build::appendParams(statement.params, where);
    if (query.limit()) {
        statement.params.emplace_back(*query.limit());
    }
    return statement;
}

} // namespace dovrenta::sql
