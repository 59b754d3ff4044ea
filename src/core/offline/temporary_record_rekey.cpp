#include "core/offline/temporary_record_rekey.h"

#include "core/database/local_database.h"
#include "core/database/sql/session.h"

namespace dovrenta {

namespace {

template <class Table>
void rekeyRow(sql::Session& session, const QString& from, const QString& to)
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

} // namespace

void rekeyTemporaryRecord(sql::Session& session, const QString& temporaryId, const QString& serverId)
{
    const QString& from = temporaryId;
    const QString& to = serverId;
    rekeyRow<LocalOrders>(session, from, to);
    rekeyRow<LocalCustomers>(session, from, to);
    rekeyRow<LocalCustomerLocations>(session, from, to);
    rekeyRow<LocalExpenses>(session, from, to);
    rekeyRow<LocalUsers>(session, from, to);
    rekeyRow<LocalCatalogCategories>(session, from, to);
    rekeyRow<LocalCatalogItems>(session, from, to);
    rekeyReference(session, LocalCustomerLocations::customerId, from, to);
    rekeyReference(session, LocalExpenses::orderId, from, to);
    rekeyReference(session, LocalExpenses::agentId, from, to);
    rekeyReference(session, LocalCatalogItems::categoryId, from, to);
    rekeyReference(session, LocalCatalogItems::subcategoryId, from, to);
    rekeyReference(session, LocalPosDrafts::customerId, from, to);
    rekeyReference(session, LocalPosDrafts::customerLocationId, from, to);
}

} // namespace dovrenta
