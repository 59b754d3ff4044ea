/*
 * Compares the file's stored version with the schema's and, when they differ, runs the matching
 * callback, if one is set, before recording the new version.
 */
#include "core/database/sql/migrator.h"

namespace dovrenta::sql {

void migrate(Session& session, const Schema& schema)
{
    session.transaction([&](Session& transaction) {
        const int stored = transaction.userVersion();
        if (stored == schema.version) {
            return;
        }
        Migrator migrator(transaction);
        if (stored == 0) {
            if (schema.migration.onCreate) {
                schema.migration.onCreate(migrator);
            }
        } else if (schema.migration.onUpgrade) {
            // A file newer than the schema comes here too, with `from` above `to`.
            schema.migration.onUpgrade(migrator, stored, schema.version);
        }
        transaction.setUserVersion(schema.version);
    });
}

} // namespace dovrenta::sql
