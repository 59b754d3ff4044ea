#pragma once

#include <QString>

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

// The record created on this device under `temporaryId` will never reach the
// service: its own row goes, and a customer's locations with it. Runs inside
// the caller's transaction.
void dropTemporaryRecord(sql::Session& session, const QString& temporaryId);

} // namespace dovrenta
