#include "features/pos/data/kot_ticket.h"

#include "features/pos/data/pos_json_rules.h"

#include <algorithm>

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
    item.preparedAt = json::readDateTime(value, "prepared_at");
    item.preparedBy = optionalText(value, "prepared_by");
    item.preparedByName = optionalText(value, "prepared_by_name");
    item.voidedAt = json::readDateTime(value, "voided_at");
    return item;
}

KotOrder KotOrder::fromJson(const Json& value)
{
    KotOrder order;
    order.id = json::readText(value, "id");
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
    ticket.id = json::readText(value, "id");
    ticket.kotNumber = json::readText(value, "kot_number");
    ticket.station = json::readText(value, "station", ticket.station);
    ticket.status = json::readText(value, "status", ticket.status);
    ticket.items = readRecordList<KotItem>(json::readList(value, "items"));
    ticket.order = pos_json::optionalRecord<KotOrder>(value, "order");
    ticket.assignedChefName = optionalText(json::readObject(value, "assigned_chef"), "name");
    ticket.acceptedByName = optionalText(json::readObject(value, "accepted_by_user"), "name");
    ticket.readyByName = optionalText(json::readObject(value, "ready_by_user"), "name");
    ticket.servedByName = optionalText(json::readObject(value, "served_by_user"), "name");
    ticket.printedAt = json::readDateTime(value, "printed_at");
    ticket.printError = optionalText(value, "print_error");
    if (json::present(value, "kitchen_id") != nullptr) {
        ticket.kitchenId = json::readText(value, "kitchen_id");
    }
    const Json& kitchen = json::readObject(value, "kitchen");
    ticket.kitchenLabel = optionalText(kitchen, "label");
    if (!ticket.kitchenLabel) {
        ticket.kitchenLabel = optionalText(kitchen, "name");
    }
    ticket.printCopies = json::readInt(kitchen, "print_copies", 1);
    ticket.autoPrint = json::isTrue(json::find(kitchen, "auto_print_kot"));
    return ticket;
}

bool KotTicket::hasNothingToPrepare() const
{
    return !items.isEmpty() && itemsToPrepareCount() == 0;
}

qsizetype KotTicket::itemsToPrepareCount() const
{
    return std::count_if(items.cbegin(), items.cend(), [](const KotItem& item) { return !item.voidedAt; });
}

qsizetype KotTicket::preparedItemCount() const
{
    return std::count_if(items.cbegin(), items.cend(),
        [](const KotItem& item) { return !item.voidedAt && item.isPrepared(); });
}

} // namespace dovrenta
