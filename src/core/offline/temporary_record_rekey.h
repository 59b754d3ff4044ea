#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace dovrenta::sql {
class Session;
}

namespace dovrenta {

// Once the service has made the record created on this device under
// `temporaryId`, the local tables call it by the service's id: its own row
// takes `serverId` (or, when a pull already stored the service's row, the
// temporary row goes), and every column that refers to it (a location's
// customer, an expense's order or agent, an item's category, a draft's
// customer and location) follows. Runs inside the caller's transaction.
void rekeyTemporaryRecord(sql::Session& session, const QString& temporaryId, const QString& serverId);

// Rows still held under the temporary id of a record that the service has
// named since (each pair: temporary id, service id), written by a screen
// that was opened before the record took the service's id: each such record
// is rekeyed as above, so that no second copy stays beside the service's row.
// Runs inside the caller's transaction.
void settleTemporaryRecords(
    sql::Session& session, const QList<std::pair<QString, QString>>& temporaryAndServerIds);

// The record created on this device under `temporaryId` will never reach the
// service: its own row goes, and a customer's locations with it. Runs inside
// the caller's transaction.
void dropTemporaryRecord(sql::Session& session, const QString& temporaryId);

} // namespace dovrenta
