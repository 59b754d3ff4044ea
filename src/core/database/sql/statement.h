#pragma once

#include "core/database/sql/record.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace dovrenta::sql {

// One SQL statement with its parameters. The text is built only from table
// descriptions; every value travels as a bound parameter.
struct Statement {
    QByteArray sql;
    std::vector<Param> params;
    std::string_view table; // the table it reads or writes
    bool writes = false;
};

enum class InsertMode {
    Insert,
    Upsert, // on a clash of the primary key the present columns replace the stored ones
};

namespace build {

QByteArray createTable(const TableSpec& table);
QByteArray addColumn(std::string_view table, const ColumnSpec& column);

// `present` has one bit per column of the table, in column order; `withRowid`
// adds SQLite's row id as the last value.
QByteArray insert(const TableSpec& table, quint64 present, bool withRowid, InsertMode mode);
QByteArray update(const TableSpec& table, quint64 present, const std::vector<Condition>& where);
QByteArray deleteFrom(std::string_view table, const std::vector<Condition>& where);
QByteArray select(const TableSpec& table, const std::vector<Condition>& where,
    const std::vector<Ordering>& orderBy, bool limited);
// The selected rows with their rowids, tied rows in rowid order; or, with
// `rowids` > 0, only those among that many rowids (bound after the filter's
// values), in no order.
QByteArray selectWithRowid(const TableSpec& table, const std::vector<Condition>& where,
    const std::vector<Ordering>& orderBy, std::size_t rowids);
QByteArray count(std::string_view table, const std::vector<Condition>& where, bool limited);

void appendParams(std::vector<Param>& params, const std::vector<Condition>& where);

} // namespace build

namespace detail {

// The present columns of a companion: a bit per column and their values.
template <CompanionType Companion>
quint64 presentColumns(const Companion& companion, std::vector<Param>& params)
{
    static_assert(columnCount<typename Companion::Table> < 64);
    quint64 present = 0;
    int bit = 0;
    forEachColumn<typename Companion::Table>([&](const auto& column) {
        using Field = typename std::remove_cvref_t<decltype(column)>::Field;
        const auto& value = companion.*column.companionField;
        if (value.present()) {
            present |= quint64(1) << bit;
            params.push_back(FieldTraits<Field>::toParam(value.value(), column.spec.name));
        }
        ++bit;
    });
    return present;
}

} // namespace detail

template <CompanionType Companion> Statement insertStatement(const Companion& companion, InsertMode mode)
{
    using Table = typename Companion::Table;
    checkInsertable(companion);
    Statement statement { {}, {}, Table::tableName, true };
    statement.params.reserve(columnCount<Table> + 1);
    const quint64 present = detail::presentColumns(companion, statement.params);
    if (companion.rowid.present()) {
        statement.params.emplace_back(companion.rowid.value());
    }
    statement.sql = build::insert(tableSpec<Table>(), present, companion.rowid.present(), mode);
    return statement;
}

// Nothing when the companion has no present column: there is nothing to set.
template <RowType Row>
std::optional<Statement> updateStatement(const Filter<Row>& where, const typename Row::Companion& companion)
{
    using Table = typename Row::Table;
    Statement statement { {}, {}, Table::tableName, true };
    const quint64 present = detail::presentColumns(companion, statement.params);
    if (present == 0) {
        return std::nullopt;
    }
    build::appendParams(statement.params, where.conditions());
    statement.sql = build::update(tableSpec<Table>(), present, where.conditions());
    return statement;
}

template <RowType Row> Statement deleteStatement(const Filter<Row>& where)
{
    Statement statement { build::deleteFrom(Row::Table::tableName, where.conditions()), {},
        Row::Table::tableName, true };
    build::appendParams(statement.params, where.conditions());
    return statement;
}

} // namespace dovrenta::sql
