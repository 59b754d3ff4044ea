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

// The quantities of the cart by row key. It starts from an order's lines: a
// line without a portion counts under its item's own key (not a row of the
// cart, whose rows then offer Add), and a row holds the sum of its lines.
class CartQuantities {
public:
    explicit CartQuantities(const QList<OrderLineItem>& lines = {});

    qint64 quantity(const QString& key) const { return quantities_.value(key, 0); }
    // Above 0 keeps a row chosen here where it is (or adds it last); 0 or
    // less removes it. A row of the order's own lines keeps its place at any quantity.
    void set(const QString& key, qint64 quantity);

    // The order's own lines first, in their order and as they were (price,
    // division count, kitchen status), a line the catalogue no longer sells
    // too; where the quantity of a row was changed, a rise goes onto its last
    // line and a cut comes off its last lines first, a line cut to 0 going.
    // Then the rows chosen here, in the order chosen, as the catalogue sells
    // them (an item gone or a portion no longer active drops out), each with
    // a division count of 1.
    QList<OrderLineItem> lines(const QList<CatalogSection>& sections) const;
    // A row for each of the order's own rows that the catalogue does not
    // sell (an item gone, a portion no longer active, a line typed by hand),
    // as its first line names and prices it, so that it can be changed or
    // removed too.
    QList<CartRow> unsoldRows(const QList<CatalogSection>& sections) const;

private:
    struct KeptLine {
        QString key;
        OrderLineItem line;
    };
    QList<KeptLine> kept_;
    QHash<QString, qint64> keptQuantities_; // the sum of the order's own lines by row key
    QStringList keys_; // rows chosen here, in the order chosen
    QHash<QString, qint64> quantities_;
};

} // namespace dovrenta
