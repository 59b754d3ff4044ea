/*
 * Converts categories and items between their in-memory form and the rows of the local store.
 * Writing turns portions and ingredients into JSON text and an unknown price into a negative
 * number. Reading goes back through the cleaning readers of the models, so an item can come back
 * tidier than its row. The picture on this device has its own path: itemToLocal does not touch it,
 * and savedItemToLocal adds it on top of that result.
 */
#include "features/catalogue/data/catalog_local_rows.h"

#include "core/utils/clock.h"

namespace dovrenta {

namespace {

// What the price column holds for an unknown price; like any other number no
// price can be, it reads back as unknown.
constexpr double unknownPriceColumn = -1;

} // namespace

LocalCatalogCategoriesCompanion categoryToLocal(const CatalogCategory& category)
{
    LocalCatalogCategoriesCompanion row;
    row.id = category.id;
    row.name = category.name;
    row.description = category.description;
    row.imageUrl = category.imageUrl;
    row.kitchenId = category.kitchenId;
    row.isActive = category.isActive;
    row.sortOrder = category.sortOrder;
    row.updatedAt = Clock::current().now();
    return row;
}

CatalogCategory categoryFromLocal(const LocalCatalogCategory& row)
{
    return CatalogCategory { row.id, row.name, row.description, row.imageUrl, row.kitchenId, row.isActive,
        row.sortOrder };
}

LocalCatalogItemsCompanion itemToLocal(const CatalogItem& item)
{
    // The price column gets a plain number, so a price of none goes in as -1 instead of being left
    // out.
    LocalCatalogItemsCompanion row = LocalCatalogItemsCompanion::insert(item.id, item.categoryId, item.name,
        item.price.value_or(unknownPriceColumn), foodTypeValue(item.foodType), Clock::current().now());
    row.subcategoryId = item.subcategoryId;
    row.kitchenId = item.kitchenId;
    row.kitchenName = item.kitchenName;
    row.description = item.description;
    row.imageUrl = item.imageUrl;
    row.portionsJson = portionsToJson(item.portions);
    row.ingredientsJson = ingredientsToJson(item.ingredients);
    row.isAvailable = item.isAvailable;
    row.sortOrder = item.sortOrder;
    return row;
}

LocalCatalogItemsCompanion savedItemToLocal(const CatalogItem& item)
{
    LocalCatalogItemsCompanion row = itemToLocal(item);
    row.localImagePath = item.localImagePath;
    return row;
}

CatalogItem itemFromLocal(const LocalCatalogItem& row)
{
    CatalogItem item;
    item.id = row.id;
    item.categoryId = row.categoryId;
    item.name = row.name;
    item.description = row.description;
    item.imageUrl = row.imageUrl;
    item.subcategoryId = row.subcategoryId;
    item.kitchenId = row.kitchenId;
    item.kitchenName = row.kitchenName;
    // catalogPrice refuses numbers below 0, which turns the stored -1 back into none. This has to
    // come before the portions are read, because they take item.price as their fallback.
    item.price = catalogPrice(row.price);
    item.foodType = foodTypeFromValue(row.foodType);
    // The columns hold the JSON arrays this store wrote, parsed once here;
    // any other text takes the readers' own way.
    const std::optional<Json> ingredients = json::parse(row.ingredientsJson.toUtf8());
    // Text that is no JSON array is handed on as a JSON string, which lets a column holding "salt,
    // oil" still be split at its comma.
    item.ingredients = ingredientsFromJson(
        ingredients && ingredients->is_array() ? *ingredients : Json(row.ingredientsJson.toStdString()));
    const std::optional<Json> portions = json::parse(row.portionsJson.toUtf8());
    // Without a stored array the empty list makes portionsFromJson return one "Full" portion at
    // item.price.
    item.portions
        = portionsFromJson(portions && portions->is_array() ? *portions : Json::array(), row.id, item.price);
    item.isAvailable = row.isAvailable;
    item.sortOrder = row.sortOrder;
    item.localImagePath = row.localImagePath;
    return item;
}

} // namespace dovrenta
