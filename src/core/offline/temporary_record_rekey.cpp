#include "core/offline/temporary_record_rekey.h"

#include "core/database/local_database.h"
#include "core/database/sql/session.h"

#include <QSet>

#include <type_traits>

namespace dovrenta {

namespace {

template <class Table> void rekeyRow(sql::Session& session, const QString& from, const QString& to)
{
    using Row = typename Table::Row;
    if (session.count(sql::Query<Row>().where(Table::id.equals(to))) > 0) {
        session.deleteWhere(Table::id.equals(from));
        return;
    }
    typename Table::Companion companion;
    companion.id = to;
    session.update(Table::id.equals(from), companion);
}

template <class Column>
void rekeyReference(sql::Session& session, const Column& column, const QString& from, const QString& to)
{
    typename Column::Companion companion;
    companion.*column.companionField = to;
    session.update(column.equals(from), companion);
}

// Calls `visit` with the type of each table whose rows a device may create.
template <class Visit> void forEachRecordTable(Visit visit)
{
    visit(std::type_identity<LocalOrders> {});
    visit(std::type_identity<LocalCustomers> {});
    visit(std::type_identity<LocalCustomerLocations> {});
    visit(std::type_identity<LocalExpenses> {});
    visit(std::type_identity<LocalUsers> {});
    visit(std::type_identity<LocalCatalogCategories> {});
    visit(std::type_identity<LocalCatalogItems> {});
}

} // namespace

void dropTemporaryRecord(sql::Session& session, const QString& temporaryId)
{
    forEachRecordTable([&](auto table) {
        using Table = typename decltype(table)::type;
        session.deleteWhere(Table::id.equals(temporaryId));
    });
    // A customer's locations were made with it.
    session.deleteWhere(LocalCustomerLocations::customerId.equals(temporaryId));
}

void rekeyTemporaryRecord(sql::Session& session, const QString& temporaryId, const QString& serverId)
{
    const QString& from = temporaryId;
    const QString& to = serverId;
    forEachRecordTable([&](auto table) { rekeyRow<typename decltype(table)::type>(session, from, to); });
    rekeyReference(session, LocalCustomerLocations::customerId, from, to);
    rekeyReference(session, LocalExpenses::orderId, from, to);
    rekeyReference(session, LocalExpenses::agentId, from, to);
    rekeyReference(session, LocalCatalogItems::categoryId, from, to);
    rekeyReference(session, LocalCatalogItems::subcategoryId, from, to);
    rekeyReference(session, LocalPosDrafts::customerId, from, to);
    rekeyReference(session, LocalPosDrafts::customerLocationId, from, to);
}

void settleTemporaryRecords(
    sql::Session& session, const QList<std::pair<QString, QString>>& temporaryAndServerIds)
{
    QSet<QString> temporaryIds;
    for (const auto& [temporaryId, serverId] : temporaryAndServerIds) {
        temporaryIds.insert(temporaryId);
    }
    if (temporaryIds.isEmpty()) {
        return;
    }
    QSet<QString> held;
    forEachRecordTable([&](auto table) {
        using Table = typename decltype(table)::type;
        using Row = typename Table::Row;
        for (const Row& row : session.get(sql::Query<Row>().where(Table::id.isIn(temporaryIds)))) {
            held.insert(row.*(Table::id.rowField));
        }
    });
    for (const auto& [temporaryId, serverId] : temporaryAndServerIds) {
        if (held.contains(temporaryId) && temporaryId != serverId) {
            rekeyTemporaryRecord(session, temporaryId, serverId);
        }
    }
}

} // namespace dovrenta
