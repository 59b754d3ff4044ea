#include "features/pos/application/catalogue_item_choice.h"

#include "core/utils/money_format.h"
#include "features/pos/data/pos_records.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace dovrenta {

namespace {

// Whether every portion the POS would offer of the item has a price it can
// sell at: a number of 0 or more within the POS's range.
bool sellable(const CatalogItem& item)
{
    const QList<CatalogItemPortion> portions = item.activePortions();
    const bool priced = std::all_of(portions.begin(), portions.end(), [](const CatalogItemPortion& portion) {
        return std::isfinite(portion.price) && portion.price >= 0 && portion.price <= maxPosAmount;
    });
    if (!priced) {
        qWarning().noquote() << "Item" << item.id << "is not offered: a price is negative or out of range";
    }
    return priced;
}

} // namespace

QList<CatalogItem> availableCatalogueItems(const QList<CatalogSection>& sections)
{
    QList<CatalogItem> items;
    for (const CatalogSection& section : sections) {
        if (!section.category.isActive) {
            continue;
        }
        std::copy_if(section.items.begin(), section.items.end(), std::back_inserter(items),
            [](const CatalogItem& item) { return item.isAvailable && sellable(item); });
    }
    std::stable_sort(items.begin(), items.end(), [](const CatalogItem& a, const CatalogItem& b) {
        return a.name.toLower().compare(b.name.toLower(), Qt::CaseSensitive) < 0;
    });
    return items;
}

QList<CatalogItem> searchCatalogueItems(const QList<CatalogItem>& items, const QString& text)
{
    const QString query = text.trimmed().toLower();
    QList<CatalogItem> found;
    std::copy_if(items.begin(), items.end(), std::back_inserter(found), [&query](const CatalogItem& item) {
        return query.isEmpty() || item.name.toLower().contains(query)
            || item.description.value_or(QString()).toLower().contains(query);
    });
    return found;
}

QList<CatalogItemPortion> searchPortions(const CatalogItem& item, const QString& text)
{
    const QString query = text.trimmed().toLower();
    QList<CatalogItemPortion> found;
    for (const CatalogItemPortion& portion : item.activePortions()) {
        if (query.isEmpty() || portion.name.toLower().contains(query)
            || formatMoney(portion.price).toLower().contains(query)) {
            found.append(portion);
        }
    }
    return found;
}

} // namespace dovrenta
