#pragma once

#include "features/catalogue/data/catalog_models.h"

#include <QList>
#include <QString>

namespace dovrenta {

// What the item picker hands back: the item and one of its active portions.
struct CatalogueItemSelection {
    CatalogItem item;
    CatalogItemPortion portion;

    bool operator==(const CatalogueItemSelection&) const = default;
};

// The items the POS offers: the available items of the active categories,
// those of unknown price too (shown as such, their pick refused), all sorted
// together by name ignoring case (categories play no part).
QList<CatalogItem> availableCatalogueItems(const QList<CatalogSection>& sections);

// The items whose name or description holds the trimmed text, ignoring case.
QList<CatalogItem> searchCatalogueItems(const QList<CatalogItem>& items, const QString& text);

// The item's active portions whose name or known price as money holds the
// trimmed text, ignoring case.
QList<CatalogItemPortion> searchPortions(const CatalogItem& item, const QString& text);

} // namespace dovrenta
