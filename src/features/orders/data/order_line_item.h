#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace dovrenta {

// One line of an order: a catalogue item in a portion, at a unit price, some times.
struct OrderLineItem {
    QString catalogItemId;
    QString categoryId;
    QString name;
    std::optional<QString> portionId;
    std::optional<QString> portionName;
    // Not a number when the service's price could not be read.
    double unitPrice = 0;
    qint64 quantity = 1;
    qint64 divisionCount = 1;
    QString foodType;
    std::optional<QString> imageUrl;
    // Where the kitchen has the line ("status": sent, preparing...): only a
    // line of an order taken at the POS has one.
    std::optional<QString> kitchenStatus;

    // Throws FormatError "Order item payload must be an object." for anything
    // but an object; every field is read tolerantly.
    static OrderLineItem fromJson(const Json& value);
    // Every key, absent optional values and an unknown price as null;
    // "division_count" only above 1 and "status" only with a kitchen status.
    Json toJson() const;

    // Unit price times quantity; the division count plays no part.
    double lineTotal() const { return unitPrice * double(quantity); }
    // The trimmed portion name, none when it is blank or "full" (any case).
    std::optional<QString> shownPortion() const;
    // The name, followed by " - " and the shown portion when there is one.
    QString displayName() const;

    bool operator==(const OrderLineItem&) const = default;
};

// The lines of a JSON list, of a text that holds one, or none for anything
// else; elements that are not readable lines are dropped.
QList<OrderLineItem> orderLineItemsFromJson(const Json& value);
// The JSON text of the lines' toJson() objects, in order.
QString orderLineItemsToJson(const QList<OrderLineItem>& items);

} // namespace dovrenta
