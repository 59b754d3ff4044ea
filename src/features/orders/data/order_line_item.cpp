#include "features/orders/data/order_line_item.h"

#include "core/sync/record_fields.h"
#include "core/utils/format_error.h"

namespace dovrenta {

namespace fields = record_fields;

namespace {

QString textOrEmpty(const Json& object, std::string_view key)
{
    return fields::text(object, key).value_or(QString());
}

QList<OrderLineItem> linesOfList(const Json& list)
{
    QList<OrderLineItem> lines;
    for (const Json& element : list) {
        if (!element.is_object()) {
            continue;
        }
        try {
            lines.append(OrderLineItem::fromJson(element));
        } catch (const FormatError&) {
        } catch (const Json::exception&) {
        }
    }
    return lines;
}

} // namespace

OrderLineItem OrderLineItem::fromJson(const Json& value)
{
    if (!value.is_object()) {
        throw FormatError(QStringLiteral("Order item payload must be an object."));
    }
    std::optional<double> unitPrice;
    for (const std::string_view key : {"unit_price", "price", "amount"}) {
        if (fields::present(value, key) != nullptr) {
            unitPrice = fields::real(value, key);
            break;
        }
    }
    const QString catalogItemId = fields::present(value, "catalog_item_id") != nullptr
        ? textOrEmpty(value, "catalog_item_id")
        : textOrEmpty(value, "id");
    return OrderLineItem{
        .catalogItemId = catalogItemId,
        .categoryId = textOrEmpty(value, "category_id"),
        .name = textOrEmpty(value, "name"),
        .portionId = fields::trimmedText(value, "portion_id"),
        .portionName = fields::trimmedText(value, "portion_name"),
        .unitPrice = unitPrice.value_or(0),
        .quantity = fields::whole(value, "quantity").value_or(1),
        .divisionCount = fields::whole(value, "division_count").value_or(1),
        .foodType = textOrEmpty(value, "food_type"),
        .imageUrl = fields::trimmedText(value, "image_url"),
    };
}

Json OrderLineItem::toJson() const
{
    Json object = Json{
        {"catalog_item_id", catalogItemId.toStdString()},
        {"category_id", categoryId.toStdString()},
        {"name", name.toStdString()},
        {"portion_id", json::optionalText(portionId)},
        {"portion_name", json::optionalText(portionName)},
        {"unit_price", unitPrice},
        {"quantity", quantity},
    };
    if (divisionCount > 1) {
        object["division_count"] = divisionCount;
    }
    object["food_type"] = foodType.toStdString();
    object["image_url"] = json::optionalText(imageUrl);
    object["line_total"] = lineTotal();
    return object;
}

QString OrderLineItem::displayName() const
{
    const QString portion = portionName.value_or(QString()).trimmed();
    if (portion.isEmpty() || portion.compare(u"full", Qt::CaseInsensitive) == 0) {
        return name;
    }
    return name + u" - " + portion;
}

QList<OrderLineItem> orderLineItemsFromJson(const Json& value)
{
    if (value.is_array()) {
        return linesOfList(value);
    }
    if (!value.is_string()) {
        return {};
    }
    const QString text = json::textForm(value);
    if (text.trimmed().isEmpty()) {
        return {};
    }
    const std::optional<Json> decoded = json::parse(text.toUtf8());
    return decoded && decoded->is_array() ? linesOfList(*decoded) : QList<OrderLineItem>();
}

QString orderLineItemsToJson(const QList<OrderLineItem>& items)
{
    Json list = Json::array();
    for (const OrderLineItem& item : items) {
        list.push_back(item.toJson());
    }
    return QString::fromStdString(json::dump(list));
}

} // namespace dovrenta
