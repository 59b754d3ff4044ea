#include "features/orders/application/catalogue_cart.h"

namespace dovrenta {

namespace {

QString selectionKey(const QString& itemId, const QString& portionKey)
{
    return itemId + u"::" + portionKey;
}

} // namespace

QString CartRow::key() const
{
    return selectionKey(item.id, portion.id);
}

QList<CartRow> cartRows(const QList<CatalogSection>& sections, const CartFilter& filter)
{
    const QString query = filter.query.trimmed();
    QList<CartRow> rows;
    for (const CatalogSection& section : sections) {
        for (const CatalogItem& item : section.items) {
            if ((filter.categoryId && item.categoryId != *filter.categoryId)
                || (filter.foodType && item.foodType != *filter.foodType)
                || !item.name.contains(query, Qt::CaseInsensitive)) {
                continue;
            }
            for (const CatalogItemPortion& portion : item.activePortions()) {
                rows.append({ item, portion });
            }
        }
    }
    return rows;
}

CartQuantities::CartQuantities(const QList<OrderLineItem>& lines)
{
    for (const OrderLineItem& line : lines) {
        const QString portion = line.portionId.value_or(QString()).trimmed();
        set(selectionKey(line.catalogItemId, portion.isEmpty() ? line.catalogItemId : portion),
            line.quantity);
    }
}

void CartQuantities::set(const QString& key, qint64 quantity)
{
    if (quantity <= 0) {
        keys_.removeOne(key);
        quantities_.remove(key);
        return;
    }
    if (!quantities_.contains(key)) {
        keys_.append(key);
    }
    quantities_.insert(key, quantity);
}

QList<OrderLineItem> CartQuantities::lines(const QList<CatalogSection>& sections) const
{
    QHash<QString, CartRow> sold;
    for (const CatalogSection& section : sections) {
        for (const CatalogItem& item : section.items) {
            for (const CatalogItemPortion& portion : item.activePortions()) {
                const CartRow row { item, portion };
                sold.insert(row.key(), row);
                // A line kept without its portion is the item's default portion.
                if (portion.isDefault) {
                    sold.insert(selectionKey(item.id, item.id), row);
                }
            }
        }
    }
    QList<OrderLineItem> lines;
    for (const QString& key : keys_) {
        const auto found = sold.constFind(key);
        if (found == sold.cend()) {
            continue;
        }
        const CartRow& row = *found;
        lines.append({ .catalogItemId = row.item.id,
            .categoryId = row.item.categoryId,
            .name = row.item.name,
            .portionId = row.portion.id,
            .portionName = row.portion.name,
            .unitPrice = row.portion.price,
            .quantity = quantities_.value(key),
            .divisionCount = 1,
            .foodType = foodTypeValue(row.item.foodType),
            .imageUrl = row.item.imageUrl });
    }
    return lines;
}

} // namespace dovrenta
