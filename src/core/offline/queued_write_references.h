#pragma once

#include "core/utils/json.h"

#include <QSet>
#include <QString>
#include <QStringList>

// Where a queued write names a record by its id: as a whole segment of its
// path ("/customers/<id>/locations") or as a text value anywhere in its body
// ({"customer_id": "<id>"}).
namespace dovrenta::queued_write_references {

// Every segment of the path and every text value of the body: the ids the
// write may name.
QSet<QString> namesIn(const QString& path, const Json& body);

// The records a write of `path` changes: those its path names, and the one
// it creates under `createsTemporaryId` (when not empty).
QStringList recordsWritten(const QString& path, const QString& createsTemporaryId);

// Replaces every such occurrence of `from` with `to`; true when there was one.
bool replace(QString& path, Json& body, const QString& from, const QString& to);

} // namespace dovrenta::queued_write_references
