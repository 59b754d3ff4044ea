#pragma once

#include "core/database/sql/session.h"

#include <functional>

namespace dovrenta::sql {

// The schema work that a migration's callbacks do, on the worker thread.
class Migrator {
public:
    explicit Migrator(Session& session)
        : session_(session)
    { }

    template <TableType Table> void createTable()
    {
        session_.executeSchema(build::createTable(tableSpec<Table>()));
    }

    // ALTER TABLE ... ADD COLUMN with the column's full definition.
    template <RowType Row, class T> void addColumn(const Column<Row, T>& column)
    {
        session_.executeSchema(build::addColumn(Row::Table::tableName, column.spec));
    }

private:
    Session& session_;
};

// What runs when the file opens: `onCreate` for a new file (stored version 0),
// `onUpgrade(from, to)` for a file at any other version than the schema's.
struct MigrationStrategy {
    std::function<void(Migrator&)> onCreate;
    std::function<void(Migrator&, int from, int to)> onUpgrade;
};

struct Schema {
    int version = 0;
    MigrationStrategy migration;
};

// Brings an open file to the schema's version. Every step and the version
// write run in one transaction, so a failed step leaves the file as it was.
void migrate(Session& session, const Schema& schema);

} // namespace dovrenta::sql
