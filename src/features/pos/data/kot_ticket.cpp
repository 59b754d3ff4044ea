#include "features/pos/data/kot_ticket.h"

#include "features/pos/data/pos_json_rules.h"

namespace dovrenta {

using pos_json::optionalText;

KotItem KotItem::fromJson(const Json& value)
{
    KotItem item;
    item.name = json::readText(value, "name");
    item.portionName = optionalText(value, "portion_name");
    item.quantity = json::readInt(value, "quantity", 1);
    item.divisionCount = json::readInt(value, "division_count", 1);
    item.seatNumbers = readSeatNumbers(value);
    item.notes = optionalText(value, "notes");
    return item;
}

KotOrder KotOrder::fromJson(const Json& value)
{
    KotOrder order;
    order.orderNumber = json::readText(value, "order_number");
    order.orderType = json::readText(value, "order_type");
    order.table = pos_json::optionalRecord<DiningTable>(value, "table");
    order.area = pos_json::optionalRecord<DiningArea>(value, "area");
    if (order.area) {
        order.area->tables.clear();
    }
    return order;
}

KotTicket KotTicket::fromJson(const Json& value)
{
    KotTicket ticket;
    ticket.kotNumber = json::readText(value, "kot_number");
    ticket.station = json::readText(value, "station", ticket.station);
    ticket.items = readRecordList<KotItem>(json::readList(value, "items"));
    ticket.order = pos_json::optionalRecord<KotOrder>(value, "order");
    ticket.assignedChefName = optionalText(json::readObject(value, "assigned_chef"), "name");
    ticket.acceptedByName = optionalText(json::readObject(value, "accepted_by_user"), "name");
    return ticket;
}

} // namespace dovrenta
