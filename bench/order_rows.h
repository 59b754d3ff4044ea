#pragma once

#include "core/database/tables/local_orders.h"

#include <QString>

#include <memory>
#include <vector>

namespace SQLite {
class Database;
}

// Rows of local_orders for the benchmarks, and the floor of writing them.
namespace dovrenta {
class LocalDatabase;
}

namespace dovrenta::bench {

// An order as a full pull stores it: every column present.
LocalOrdersCompanion orderRow(const QString& id, int number);
// `count` orders with fresh ids.
std::vector<LocalOrdersCompanion> orderRows(int count);

// A new file at `path` with the application's local_orders table, for the floors.
std::unique_ptr<SQLite::Database> localOrdersFile(LocalDatabase& database, const QString& path);

// Raw SQLite: `rows` inserted into local_orders in one transaction with one
// prepared statement, the least any layer can do to store them.
void insertWithRawSqlite(SQLite::Database& file, const std::vector<LocalOrdersCompanion>& rows);

} // namespace dovrenta::bench
