#include "core/database/sql/statement.h"

#include <QMutex>
#include <QMutexLocker>

#include <bit>
#include <map>
#include <tuple>

namespace dovrenta::sql::build {

namespace {

QByteArray quoted(std::string_view identifier)
{
    QByteArray text = QByteArray(identifier.data(), qsizetype(identifier.size()));
    return '"' + text.replace('"', "\"\"") + '"';
}

QByteArray columnDefinition(const ColumnSpec& column)
{
    static constexpr const char* typeNames[] = { "TEXT", "INTEGER", "REAL" };
    QByteArray definition = quoted(column.name) + ' ' + typeNames[int(column.type)];
    definition += column.nullable ? " NULL" : " NOT NULL";
    if (!column.defaultValue.empty()) {
        definition
            += " DEFAULT " + QByteArray(column.defaultValue.data(), qsizetype(column.defaultValue.size()));
    }
    if (column.boolean) {
        definition += " CHECK (" + quoted(column.name) + " IN (0, 1))";
    }
    return definition;
}

QByteArray whereClause(const std::vector<Condition>& where)
{
    QByteArray clause;
    for (const Condition& condition : where) {
        clause += clause.isEmpty() ? " WHERE " : " AND ";
        clause += quoted(condition.column);
        if (!condition.isSet) {
            clause += " = ?";
            continue;
        }
        QByteArray placeholders;
        for (std::size_t index = 0; index < condition.values.size(); ++index) {
            placeholders += index == 0 ? "?" : ", ?";
        }
        clause += " IN (" + placeholders + ')';
    }
    return clause;
}

QByteArray orderByClause(const std::vector<Ordering>& orderBy)
{
    QByteArray clause;
    for (std::size_t index = 0; index < orderBy.size(); ++index) {
        clause += (index == 0 ? " ORDER BY " : ", ") + quoted(orderBy[index].column)
            + (orderBy[index].order == SortOrder::Ascending ? " ASC" : " DESC");
    }
    return clause;
}

QByteArray columnList(const TableSpec& table, quint64 present)
{
    QByteArray list;
    for (std::size_t index = 0; index < table.columns.size(); ++index) {
        if (present & (quint64(1) << index)) {
            list += (list.isEmpty() ? "" : ", ") + quoted(table.columns[index].name);
        }
    }
    return list;
}

QByteArray buildInsert(const TableSpec& table, quint64 present, bool withRowid, InsertMode mode)
{
    QByteArray columns = columnList(table, present);
    if (withRowid) {
        columns += columns.isEmpty() ? "\"rowid\"" : ", \"rowid\"";
    }
    if (columns.isEmpty()) {
        return "INSERT INTO " + quoted(table.name) + " DEFAULT VALUES";
    }
    QByteArray values = "?";
    for (int count = std::popcount(present) + (withRowid ? 1 : 0); count > 1; --count) {
        values += ", ?";
    }
    QByteArray sql = "INSERT INTO " + quoted(table.name) + " (" + columns + ") VALUES (" + values + ')';
    if (mode == InsertMode::Upsert) {
        // A stored row that already holds every given value is left alone: it
        // is not written again, and counts as no change.
        QByteArray assignments;
        QByteArray changed;
        for (std::size_t index = 0; index < table.columns.size(); ++index) {
            const std::string_view name = table.columns[index].name;
            if ((present & (quint64(1) << index)) && name != table.primaryKey) {
                const QByteArray excluded = "\"excluded\"." + quoted(name);
                assignments += (assignments.isEmpty() ? "" : ", ") + quoted(name) + " = " + excluded;
                changed += (changed.isEmpty() ? "" : " OR ") + quoted(name) + " IS NOT " + excluded;
            }
        }
        sql += " ON CONFLICT (" + quoted(table.primaryKey) + ')';
        sql += assignments.isEmpty() ? QByteArray(" DO NOTHING")
                                     : QByteArray(" DO UPDATE SET " + assignments + " WHERE " + changed);
    }
    return sql;
}

} // namespace

QByteArray createTable(const TableSpec& table)
{
    QByteArray definitions;
    for (const ColumnSpec& column : table.columns) {
        definitions += columnDefinition(column) + ", ";
    }
    return "CREATE TABLE " + quoted(table.name) + " (" + definitions + "PRIMARY KEY ("
        + quoted(table.primaryKey) + "))";
}

QByteArray addColumn(std::string_view table, const ColumnSpec& column)
{
    return "ALTER TABLE " + quoted(table) + " ADD COLUMN " + columnDefinition(column);
}

QByteArray insert(const TableSpec& table, quint64 present, bool withRowid, InsertMode mode)
{
    // A batch writes thousands of rows of the same shape: build each text once.
    // The texts are never destroyed: a database worker still writing while the
    // program exits must not find them gone.
    using Key = std::tuple<const char*, quint64, bool, InsertMode>;
    static QBasicMutex mutex;
    static auto* const texts = new std::map<Key, QByteArray>;
    const Key key { table.name.data(), present, withRowid, mode };
    QMutexLocker locker(&mutex);
    auto found = texts->find(key);
    if (found == texts->end()) {
        found = texts->emplace(key, buildInsert(table, present, withRowid, mode)).first;
    }
    return found->second;
}

QByteArray update(const TableSpec& table, quint64 present, const std::vector<Condition>& where)
{
    QByteArray assignments;
    for (std::size_t index = 0; index < table.columns.size(); ++index) {
        if (present & (quint64(1) << index)) {
            assignments += (assignments.isEmpty() ? "" : ", ") + quoted(table.columns[index].name) + " = ?";
        }
    }
    return "UPDATE " + quoted(table.name) + " SET " + assignments + whereClause(where);
}

QByteArray deleteFrom(std::string_view table, const std::vector<Condition>& where)
{
    return "DELETE FROM " + quoted(table) + whereClause(where);
}

QByteArray select(const TableSpec& table, const std::vector<Condition>& where,
    const std::vector<Ordering>& orderBy, bool limited)
{
    QByteArray sql
        = "SELECT " + columnList(table, ~quint64(0)) + " FROM " + quoted(table.name) + whereClause(where);
    sql += orderByClause(orderBy);
    if (limited) {
        sql += " LIMIT ?";
    }
    return sql;
}

QByteArray selectWithRowid(const TableSpec& table, const std::vector<Condition>& where,
    const std::vector<Ordering>& orderBy, std::size_t rowids)
{
    const QByteArray filter = whereClause(where);
    QByteArray sql
        = "SELECT " + columnList(table, ~quint64(0)) + ", \"rowid\" FROM " + quoted(table.name) + filter;
    if (rowids == 0) {
        return sql + orderByClause(orderBy) + (orderBy.empty() ? " ORDER BY " : ", ") + "\"rowid\"";
    }
    QByteArray placeholders = "?";
    for (std::size_t count = 1; count < rowids; ++count) {
        placeholders += ", ?";
    }
    return sql + (filter.isEmpty() ? " WHERE " : " AND ") + "\"rowid\" IN (" + placeholders + ')';
}

QByteArray count(std::string_view table, const std::vector<Condition>& where, bool limited)
{
    if (limited) {
        return "SELECT COUNT(*) FROM (SELECT 1 FROM " + quoted(table) + whereClause(where) + " LIMIT ?)";
    }
    return "SELECT COUNT(*) FROM " + quoted(table) + whereClause(where);
}

void appendParams(std::vector<Param>& params, const std::vector<Condition>& where)
{
    for (const Condition& condition : where) {
        params.insert(params.end(), condition.values.begin(), condition.values.end());
    }
}

} // namespace dovrenta::sql::build
