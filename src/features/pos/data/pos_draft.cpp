#include "features/pos/data/pos_draft.h"

#include "core/utils/clock.h"
#include "core/utils/iso_date_time.h"
#include "features/pos/data/pos_json_rules.h"

#include <QRandomGenerator>

#include <array>
#include <cmath>

namespace dovrenta {

namespace {

// A JSON text is decoded first; nothing for anything that is not a list then.
std::optional<Json> listValue(const Json* value)
{
    if (value == nullptr) {
        return std::nullopt;
    }
    std::optional<Json> decoded = value->is_string() ? json::parse(json::textForm(*value).toUtf8()) : *value;
    return decoded && decoded->is_array() ? decoded : std::nullopt;
}

qint64 wholeNumber(const Json* value, qint64 fallback)
{
    return value == nullptr ? fallback : json::toInteger(*value).value_or(fallback);
}

PosCartItem itemFromJson(const Json& value)
{
    PosCartItem item;
    item.localId = json::readText(value, "local_id");
    item.catalogItemId = json::readOptionalText(value, "catalog_item_id");
    item.name = json::readText(value, "name");
    item.portionId = json::readOptionalText(value, "portion_id");
    item.portionName = json::readOptionalText(value, "portion_name");
    item.unitPrice = pos_json::readUnitPrice(value, "unit_price");
    item.quantity = pos_json::readBoundedInteger(value, "quantity", 1, 1, maxLineQuantity);
    item.divisionCount = wholeNumber(json::find(value, "division_count"), 1);
    for (const Json& seat : json::readList(value, "seat_numbers")) {
        if (const qint64 number = wholeNumber(&seat, 0); number > 0) {
            item.seatNumbers.append(number);
        }
    }
    item.notes = json::readOptionalText(value, "notes");
    item.showNotes = json::isTrue(json::find(value, "show_notes"));
    return item;
}

QList<PosCartItem> itemsFromValue(const Json* value)
{
    QList<PosCartItem> items;
    if (const std::optional<Json> list = listValue(value)) {
        for (const Json& element : *list) {
            // A line whose price cannot be read is left out rather than sold for nothing.
            if (PosCartItem item = itemFromJson(element); !std::isnan(item.unitPrice)) {
                items.append(std::move(item));
            }
        }
    }
    return items;
}

Json itemToJson(const PosCartItem& item)
{
    Json object { { "local_id", item.localId.toStdString() } };
    const Json line = item.toJson();
    for (const auto& [key, value] : line.items()) {
        object[key] = value;
    }
    object["show_notes"] = item.showNotes;
    return object;
}

Json itemsToJson(const QList<PosCartItem>& items)
{
    Json list = Json::array();
    for (const PosCartItem& item : items) {
        list.push_back(itemToJson(item));
    }
    return list;
}

// Trimmed, without blanks and repeats, in order of first appearance.
QStringList namesFromValue(const Json* value)
{
    QStringList names;
    if (const std::optional<Json> list = listValue(value)) {
        for (const Json& entry : *list) {
            const QString name = json::textForm(entry).trimmed();
            if (!name.isEmpty() && !names.contains(name)) {
                names.append(name);
            }
        }
    }
    return names;
}

QDateTime dateTimeOrNow(const Json& object, std::string_view key, const QDateTime& now)
{
    return json::readDateTime(object, key).value_or(now);
}

// The text form of the value under `key` as it is; none when it is absent, null or blank.
std::optional<QString> nonBlankText(const Json& object, std::string_view key)
{
    std::optional<QString> text = json::readOptionalText(object, key);
    return text && !text->trimmed().isEmpty() ? text : std::nullopt;
}

void putIfSet(Json& body, const char* key, const std::optional<QString>& value)
{
    if (value) {
        body[key] = value->toStdString();
    }
}

} // namespace

QString createPosDraftId()
{
    std::array<quint32, 4> words {};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    QByteArray bytes(reinterpret_cast<const char*>(words.data()), 16);
    bytes[6] = char((bytes[6] & 0x0F) | 0x40);
    bytes[8] = char((bytes[8] & 0x3F) | 0x80);
    const QByteArray hex = bytes.toHex();
    return QString::fromLatin1(
        hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) + '-' + hex.mid(20));
}

PosDraft PosDraft::fromJson(const Json& value)
{
    const QDateTime now = Clock::current().now().toLocalTime();
    PosDraft draft;
    draft.id = nonBlankText(value, "id").value_or(createPosDraftId());
    draft.label = nonBlankText(value, "label").value_or(QStringLiteral("POS draft"));
    draft.orderType = posOrderTypeFromWire(json::readText(value, "order_type"));
    draft.customerId = json::readOptionalText(value, "customer_id");
    draft.customerName = json::readOptionalText(value, "customer_name");
    draft.customerPhone = json::readOptionalText(value, "customer_phone");
    draft.customerLocationId = json::readOptionalText(value, "customer_location_id");
    draft.deliveryAddress = json::readOptionalText(value, "delivery_address");
    draft.diningAreaId = json::readOptionalText(value, "dining_area_id");
    draft.diningAreaName = json::readOptionalText(value, "dining_area_name");
    draft.diningTableId = json::readOptionalText(value, "dining_table_id");
    draft.diningTableName = json::readOptionalText(value, "dining_table_name");
    draft.diningTableSeatCount
        = pos_json::readBoundedInteger(value, "dining_table_seat_count", 0, 0, maxTableSeats);
    draft.items = itemsFromValue(json::find(value, "items"));
    draft.createdByUserId = json::readOptionalText(value, "created_by_user_id");
    draft.createdByUserName = json::readOptionalText(value, "created_by_user_name");
    draft.lastEditedByUserId = json::readOptionalText(value, "last_edited_by_user_id");
    draft.lastEditedByUserName = json::readOptionalText(value, "last_edited_by_user_name");
    draft.editorNames = namesFromValue(json::find(value, "editor_names"));
    draft.createdAt = dateTimeOrNow(value, "created_at", now);
    draft.updatedAt = dateTimeOrNow(value, "updated_at", now);
    draft.syncStatus = pos_draft_status::synced;
    draft.lastSyncedAt = now;
    return draft;
}

PosDraft PosDraft::fromLocal(const LocalPosDraft& row)
{
    const Json items(row.itemsJson.toStdString());
    const Json names(row.editorNamesJson.toStdString());
    return { .id = row.id,
        .label = row.label,
        .orderType = posOrderTypeFromWire(row.orderType),
        .customerId = row.customerId,
        .customerName = row.customerName,
        .customerPhone = row.customerPhone,
        .customerLocationId = row.customerLocationId,
        .deliveryAddress = row.deliveryAddress,
        .diningAreaId = row.diningAreaId,
        .diningAreaName = row.diningAreaName,
        .diningTableId = row.diningTableId,
        .diningTableName = row.diningTableName,
        .diningTableSeatCount = row.diningTableSeatCount,
        .items = itemsFromValue(&items),
        .createdByUserId = row.createdByUserId,
        .createdByUserName = row.createdByUserName,
        .lastEditedByUserId = row.lastEditedByUserId,
        .lastEditedByUserName = row.lastEditedByUserName,
        .editorNames = namesFromValue(&names),
        .syncStatus = row.syncStatus,
        .syncError = row.syncError,
        .lastSyncedAt = row.lastSyncedAt,
        .createdAt = row.createdAt,
        .updatedAt = row.updatedAt };
}

Json PosDraft::toApiJson(const std::optional<QString>& lockSessionId) const
{
    Json body { { "id", id.toStdString() }, { "label", label.toStdString() },
        { "order_type", posOrderTypeWireValue(orderType).toStdString() } };
    putIfSet(body, "customer_id", customerId);
    putIfSet(body, "customer_name", customerName);
    putIfSet(body, "customer_phone", customerPhone);
    putIfSet(body, "customer_location_id", customerLocationId);
    putIfSet(body, "delivery_address", deliveryAddress);
    putIfSet(body, "dining_area_id", diningAreaId);
    putIfSet(body, "dining_area_name", diningAreaName);
    putIfSet(body, "dining_table_id", diningTableId);
    putIfSet(body, "dining_table_name", diningTableName);
    if (diningTableSeatCount) {
        body["dining_table_seat_count"] = *diningTableSeatCount;
    }
    putIfSet(body, "lock_session_id", lockSessionId);
    body["items"] = itemsToJson(items);
    return body;
}

LocalPosDraft PosDraft::toLocal() const
{
    return { .id = id,
        .label = label,
        .orderType = posOrderTypeWireValue(orderType),
        .customerId = customerId,
        .customerName = customerName,
        .customerPhone = customerPhone,
        .customerLocationId = customerLocationId,
        .deliveryAddress = deliveryAddress,
        .diningAreaId = diningAreaId,
        .diningAreaName = diningAreaName,
        .diningTableId = diningTableId,
        .diningTableName = diningTableName,
        .diningTableSeatCount = diningTableSeatCount,
        .itemsJson = QString::fromStdString(json::dump(itemsToJson(items))),
        .createdByUserId = createdByUserId,
        .createdByUserName = createdByUserName,
        .lastEditedByUserId = lastEditedByUserId,
        .lastEditedByUserName = lastEditedByUserName,
        .editorNamesJson = QString::fromStdString(json::dump(json::textList(editorNames))),
        .syncStatus = syncStatus,
        .syncError = syncError,
        .lastSyncedAt = lastSyncedAt,
        .createdAt = createdAt,
        .updatedAt = updatedAt };
}

PosDraft PosDraft::withSync(
    QString status, std::optional<QString> error, std::optional<QDateTime> syncedAt) const
{
    PosDraft copy = *this;
    copy.syncStatus = std::move(status);
    copy.syncError = std::move(error);
    copy.lastSyncedAt = syncedAt ? syncedAt : lastSyncedAt;
    return copy;
}

double PosDraft::total() const
{
    double sum = 0;
    for (const PosCartItem& item : items) {
        sum += item.unitPrice * double(item.quantity);
    }
    return sum;
}

QString PosDraft::contextLabel() const
{
    QStringList parts;
    const auto add = [&parts](const std::optional<QString>& text) {
        if (const QString trimmed = text.value_or(QString()).trimmed(); !trimmed.isEmpty()) {
            parts.append(trimmed);
        }
    };
    add(customerName);
    add(diningTableName);
    if (orderType == PosOrderType::delivery) {
        add(deliveryAddress);
    }
    return parts.isEmpty() ? label : parts.join(u" - ");
}

} // namespace dovrenta
