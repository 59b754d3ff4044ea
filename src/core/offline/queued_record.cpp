#include "core/offline/queued_record.h"

#include "core/database/sql/session.h"
#include "core/database/tables/local_customer_locations.h"
#include "core/database/tables/local_customers.h"
#include "core/database/tables/local_orders.h"
#include "core/database/tables/local_users.h"
#include "core/utils/money_format.h"

#include <QStringList>

namespace dovrenta {

namespace {

// The name the local row of `Table` with that id has in `field`, if there is one.
template <class Table, class Field> QString localName(sql::Session& session, const QString& id, Field field)
{
    using Row = typename Table::Row;
    if (id.isEmpty()) {
        return {};
    }
    const std::optional<Row> row = session.getSingle(sql::Query<Row>().where(Table::id.equals(id)));
    return row ? (*row).*field : QString();
}

QString bodyName(const Json& body, const char* key)
{
    return json::readText(body, key).trimmed();
}

} // namespace

QueuedRecord queuedRecordOf(sql::Session& session, const QString& path, const Json& body)
{
    using Kind = QueuedRecord::Kind;
    const QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
    const QString collection = segments.value(0);
    const QString id = segments.value(1);
    QueuedRecord record;
    if (collection == u"orders") {
        record = { Kind::order, localName<LocalOrders>(session, id, &LocalOrder::orderNumber) };
    } else if (collection == u"customers" && segments.value(2) == u"locations") {
        record = { Kind::location, bodyName(body, "label") };
    } else if (collection == u"customers") {
        const QString named = bodyName(body, "name");
        record = { Kind::customer,
            named.isEmpty() ? localName<LocalCustomers>(session, id, &LocalCustomer::name) : named };
    } else if (collection == u"customer-locations") {
        const QString named = bodyName(body, "label");
        record = { Kind::location,
            named.isEmpty() ? localName<LocalCustomerLocations>(session, id, &LocalCustomerLocation::label)
                            : named };
    } else if (collection == u"agents" || collection == u"admins" || collection == u"receptionists") {
        const QString named = bodyName(body, "name");
        record = { Kind::staffMember,
            named.isEmpty() ? localName<LocalUsers>(session, id, &LocalUser::name) : named };
    } else if (collection == u"expenses") {
        record = { Kind::expense, {} };
    }
    record.name = record.name.trimmed();
    return record;
}

std::optional<QueuedCollection> queuedCollectionOf(const QString& path, const Json& body)
{
    const QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
    if (segments.size() != 3 || segments[0] != u"orders" || segments[2] != u"delivered") {
        return std::nullopt;
    }
    return QueuedCollection { json::readText(body, "payment_collection_mode") == u"upi",
        toPaise(json::readDouble(body, "store_amount_collected")),
        toPaise(json::readDouble(body, "personal_amount_collected")) };
}

} // namespace dovrenta
