#pragma once

#include "core/database/sql/column.h"

#include <array>
#include <concepts>
#include <span>
#include <string_view>
#include <tuple>

namespace dovrenta::sql {

// A table description: a struct naming the row type, the companion, the SQL
// name, the primary key column and `columns`, a tuple of its Column values in
// table order. Row types and companions name their table as `Table`.
template <class T>
concept TableType = requires
{
    typename T::Row;
    typename T::Companion;
    {
        T::tableName
        } -> std::convertible_to<std::string_view>;
    {
        T::rowName
        } -> std::convertible_to<std::string_view>;
    {
        T::companionName
        } -> std::convertible_to<std::string_view>;
    {
        T::primaryKey
        } -> std::convertible_to<std::string_view>;
    T::columns;
};

template <class R>
concept RowType = TableType<typename R::Table> && std::same_as<typename R::Table::Row, R>;

template <class C>
concept CompanionType = TableType<typename C::Table> && std::same_as<typename C::Table::Companion, C>;

template <TableType Table>
inline constexpr std::size_t columnCount = std::tuple_size_v<std::remove_cvref_t<decltype(Table::columns)>>;

template <TableType Table, class Function> constexpr void forEachColumn(Function&& function)
{
    std::apply([&](const auto&... columns) { (function(columns), ...); }, Table::columns);
}

template <TableType Table>
inline constexpr auto columnSpecs = std::apply(
    [](const auto&... columns) { return std::array<ColumnSpec, sizeof...(columns)> { columns.spec... }; },
    Table::columns);

// The untyped view of a table description that statements are built from.
struct TableSpec {
    std::string_view name;
    std::span<const ColumnSpec> columns;
    std::string_view primaryKey;
};

template <TableType Table> constexpr TableSpec tableSpec()
{
    return { Table::tableName, columnSpecs<Table>, Table::primaryKey };
}

} // namespace dovrenta::sql
