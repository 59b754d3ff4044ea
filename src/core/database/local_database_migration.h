#pragma once

#include "core/database/sql/migrator.h"

namespace dovrenta {

// Creates the local database's eleven tables in a new file, and brings an
// older file up to date through the upgrade steps, in their order.
sql::MigrationStrategy localDatabaseMigration();

} // namespace dovrenta
