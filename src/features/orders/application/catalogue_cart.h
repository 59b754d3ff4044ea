#pragma once

#include "features/catalogue/data/catalog_models.h"
#include "features/orders/data/order_line_item.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace dovrenta {

// One sellable row of the catalogue cart: an item in one of its active portions.
struct CartRow {
    CatalogItem item;
    CatalogItemPortion portion;

    // "<item id>::<portion id>".
    QString key() const;
};

// Which rows the cart lists: the item name holds the trimmed query (ignoring
// case), and the item is of the category and the food type when one is chosen.
struct CartFilter {
    QString query;
    std::optional<QString> categoryId;
    std::optional<FoodType> foodType;
};

// The rows of the sections that pass the filter, in catalogue order, one per
// active portion of each item.
QList<CartRow> cartRows(const QList<CatalogSection>& sections, const CartFilter& filter);

// The quantities of the cart by row key, in the order the keys first got a
// quantity. It starts from an order's lines: a line without a portion counts
// as its item's default portion, a later line of the same portion replaces
// an earlier one.
class CartQuantities {
public:
    explicit CartQuantities(const QList<OrderLineItem>& lines = {});

    qint64 quantity(const QString& key) const { return quantities_.value(key, 0); }
    // Above 0 keeps the key where it is (or adds it last); 0 or less removes it.
    void set(const QString& key, qint64 quantity);

    // The lines of the quantities whose row the catalogue still sells (an
    // item gone or a portion no longer active drops out), each with a
    // division count of 1.
    QList<OrderLineItem> lines(const QList<CatalogSection>& sections) const;

private:
    QStringList keys_;
    QHash<QString, qint64> quantities_;
};

} // namespace dovrenta
