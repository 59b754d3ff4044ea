#pragma once

#include "core/database/tables/local_catalog_categories.h"
#include "core/database/tables/local_catalog_items.h"
#include "features/catalogue/data/catalog_models.h"

namespace dovrenta {

// The local rows of the menu; every column is written, `updated_at` from the local clock.
LocalCatalogCategoriesCompanion categoryToLocal(const CatalogCategory& category);
CatalogCategory categoryFromLocal(const LocalCatalogCategory& row);

// Portions and ingredients go in as JSON text and are read back through the
// same rules as the service's answers. The picture picked on this device is
// left as stored: the service's copies carry none.
LocalCatalogItemsCompanion itemToLocal(const CatalogItem& item);
// The same with the item's picture on this device, as a save on this device writes it.
LocalCatalogItemsCompanion savedItemToLocal(const CatalogItem& item);
CatalogItem itemFromLocal(const LocalCatalogItem& row);

} // namespace dovrenta
