#include "features/pos/application/catalogue_item_choice.h"

#include "core/utils/money_format.h"

#include <algorithm>

namespace dovrenta {

QList<CatalogItem> availableCatalogueItems(const QList<CatalogSection>& sections)
{
    QList<CatalogItem> items;
    for (const CatalogSection& section : sections) {
        if (!section.category.isActive) {
            continue;
        }
        std::copy_if(section.items.begin(), section.items.end(), std::back_inserter(items),
            [](const CatalogItem& item) { return item.isAvailable; });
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
            || (portion.price && formatMoney(*portion.price).toLower().contains(query))) {
            found.append(portion);
        }
    }
    return found;
}

} // namespace dovrenta
