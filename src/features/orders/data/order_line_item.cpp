#include "features/orders/data/order_line_item.h"

#include "core/utils/format_error.h"
#include "core/utils/json.h"
#include "core/utils/listed_records.h"

#include <limits>

namespace dovrenta {

namespace {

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
        } catch (const Json::exception&) { }
    }
    return lines;
}

// The first of "unit_price", "price" and "amount" that holds a value, read as
// the service's amounts are (readRecordAmount); a price that is unreadable,
// below 0 or null is unknown (not a number), never a free line. A line that
// names none of them costs 0.
double unitPriceOf(const Json& value)
{
    constexpr double unknown = std::numeric_limits<double>::quiet_NaN();
    bool named = false;
    for (const std::string_view key : { "unit_price", "price", "amount" }) {
        if (json::present(value, key) != nullptr) {
            const double price = readRecordAmount(value, key).value_or(unknown);
            return price >= 0 ? price : unknown;
        }
        named = named || json::find(value, key) != nullptr;
    }
    return named ? unknown : 0;
}

} // namespace

OrderLineItem OrderLineItem::fromJson(const Json& value)
{
    if (!value.is_object()) {
        throw FormatError(QStringLiteral("Order item payload must be an object."));
    }
    const QString catalogItemId = json::present(value, "catalog_item_id") != nullptr
        ? json::readText(value, "catalog_item_id")
        : json::readText(value, "id");
    return OrderLineItem {
        .catalogItemId = catalogItemId,
        .categoryId = json::readText(value, "category_id"),
        .name = json::readText(value, "name"),
        .portionId = json::readTrimmedText(value, "portion_id"),
        .portionName = json::readTrimmedText(value, "portion_name"),
        .unitPrice = unitPriceOf(value),
        .quantity = json::readOptionalInt(value, "quantity").value_or(1),
        .divisionCount = json::readOptionalInt(value, "division_count").value_or(1),
        .foodType = json::readText(value, "food_type"),
        .imageUrl = json::readTrimmedText(value, "image_url"),
        .kitchenStatus = json::readTrimmedText(value, "status"),
    };
}

Json OrderLineItem::toJson() const
{
    Json object = Json {
        { "catalog_item_id", catalogItemId.toStdString() },
        { "category_id", categoryId.toStdString() },
        { "name", name.toStdString() },
        { "portion_id", json::optionalText(portionId) },
        { "portion_name", json::optionalText(portionName) },
        { "unit_price", unitPrice },
        { "quantity", quantity },
    };
    if (divisionCount > 1) {
        object["division_count"] = divisionCount;
    }
    object["food_type"] = foodType.toStdString();
    object["image_url"] = json::optionalText(imageUrl);
    object["line_total"] = lineTotal();
    if (kitchenStatus) {
        object["status"] = kitchenStatus->toStdString();
    }
    return object;
}

std::optional<QString> OrderLineItem::shownPortion() const
{
    const QString portion = portionName.value_or(QString()).trimmed();
    if (portion.isEmpty() || portion.compare(u"full", Qt::CaseInsensitive) == 0) {
        return std::nullopt;
    }
    return portion;
}

QString OrderLineItem::displayName() const
{
    const std::optional<QString> portion = shownPortion();
    return portion ? name + u" - " + *portion : name;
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
