#include "features/orders/application/catalogue_cart.h"

#include <QSet>

#include <algorithm>
#include <cmath>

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
        const QString key
            = selectionKey(line.catalogItemId, portion.isEmpty() ? line.catalogItemId : portion);
        kept_.append({ key, line });
        keptQuantities_[key] += line.quantity;
    }
    quantities_ = keptQuantities_;
}

void CartQuantities::set(const QString& key, qint64 quantity)
{
    if (keptQuantities_.contains(key)) {
        quantities_.insert(key, std::max<qint64>(quantity, 0));
        return;
    }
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

namespace {

// The rows of the catalogue by key.
QHash<QString, CartRow> soldRows(const QList<CatalogSection>& sections)
{
    QHash<QString, CartRow> sold;
    for (const CatalogSection& section : sections) {
        for (const CatalogItem& item : section.items) {
            for (const CatalogItemPortion& portion : item.activePortions()) {
                const CartRow row { item, portion };
                sold.insert(row.key(), row);
            }
        }
    }
    return sold;
}

} // namespace

QList<CartRow> CartQuantities::unsoldRows(const QList<CatalogSection>& sections) const
{
    const QHash<QString, CartRow> sold = soldRows(sections);
    QList<CartRow> rows;
    QSet<QString> listed;
    for (const KeptLine& kept : kept_) {
        if (sold.contains(kept.key) || listed.contains(kept.key)) {
            continue;
        }
        listed.insert(kept.key);
        const OrderLineItem& line = kept.line;
        CartRow row { .item = { .id = line.catalogItemId, .categoryId = line.categoryId, .name = line.name },
            .portion = { .id = kept.key.mid(line.catalogItemId.size() + 2),
                .name = line.portionName.value_or(QString()),
                .price = std::isfinite(line.unitPrice) ? std::optional(line.unitPrice) : std::nullopt } };
        row.item.foodType = foodTypeFromValue(line.foodType);
        rows.append(row);
    }
    return rows;
}

QList<OrderLineItem> CartQuantities::lines(const QList<CatalogSection>& sections) const
{
    // The change of each row of the order's own lines, put on its last lines.
    QHash<QString, qint64> change;
    for (auto it = keptQuantities_.cbegin(); it != keptQuantities_.cend(); ++it) {
        change.insert(it.key(), quantities_.value(it.key(), 0) - it.value());
    }
    QList<KeptLine> kept = kept_;
    for (auto line = kept.rbegin(); line != kept.rend(); ++line) {
        qint64& left = change[line->key];
        const qint64 moved = left > 0 ? left : -std::min(-left, line->line.quantity);
        line->line.quantity += moved;
        left -= moved;
    }
    QList<OrderLineItem> lines;
    for (const KeptLine& line : kept) {
        const bool touched = quantities_.value(line.key, 0) != keptQuantities_.value(line.key);
        if (!touched || line.line.quantity > 0) {
            lines.append(line.line);
        }
    }

    const QHash<QString, CartRow> sold = soldRows(sections);
    for (const QString& key : keys_) {
        const auto found = sold.constFind(key);
        // A row of unknown price is never sold (the sheet refuses to add it).
        if (found == sold.cend() || !found->portion.price) {
            continue;
        }
        const CartRow& row = *found;
        lines.append({ .catalogItemId = row.item.id,
            .categoryId = row.item.categoryId,
            .name = row.item.name,
            .portionId = row.portion.id,
            .portionName = row.portion.name,
            .unitPrice = *row.portion.price,
            .quantity = quantities_.value(key),
            .divisionCount = 1,
            .foodType = foodTypeValue(row.item.foodType),
            .imageUrl = row.item.imageUrl });
    }
    return lines;
}

} // namespace dovrenta
