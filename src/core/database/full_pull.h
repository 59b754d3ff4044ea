#pragma once

#include "core/database/sql/session.h"

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

// The rule of every full pull: the service's list replaces the local rows,
// but only rows under a service id that the list no longer holds are deleted;
// rows under a temporary id (made on this device) are never deleted by a pull.
namespace dovrenta::full_pull {

// Whether `id` is an id given by the service (a UUID).
inline bool isServerId(const QString& id)
{
    static const QRegularExpression uuid(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}")));
    return uuid.match(id).hasMatch();
}

// The ids of `localIds` that are service ids missing from `listed`: the
// local rows a full pull deletes.
inline QStringList unlistedServerIds(const QStringList& localIds, const QSet<QString>& listed)
{
    QStringList ids;
    for (const QString& id : localIds) {
        if (isServerId(id) && !listed.contains(id)) {
            ids.append(id);
        }
    }
    return ids;
}

struct AnyRow {
    template <class Row> bool operator()(const Row&) const { return true; }
};

// Inside a transaction: deletes the rows of `Table` (those `belongs` admits)
// whose id is a service id missing from `listed`; the ids it deleted.
template <class Table, class Belongs = AnyRow>
QStringList deleteUnlisted(sql::Session& session, const QSet<QString>& listed, Belongs belongs = {})
{
    using Row = typename Table::Row;
    QStringList localIds;
    for (const Row& row : session.get(sql::Query<Row>())) {
        if (belongs(row)) {
            localIds.append(row.*(Table::id.rowField));
        }
    }
    const QStringList gone = unlistedServerIds(localIds, listed);
    if (!gone.isEmpty()) {
        session.deleteWhere(Table::id.isIn(gone));
    }
    return gone;
}

} // namespace dovrenta::full_pull
