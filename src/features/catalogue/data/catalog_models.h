#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

namespace dovrenta {

// The kind of food of a menu item; the screens list the values in this order.
enum class FoodType { veg, nonVeg, egg, other };

inline constexpr FoodType allFoodTypes[]
    = { FoodType::veg, FoodType::nonVeg, FoodType::egg, FoodType::other };

// "veg", "non_veg", "egg", "other": what the service, the local store and
// the listing address carry.
QString foodTypeValue(FoodType type);
// "Veg", "Non-veg", "Egg", "Other".
QString foodTypeLabel(FoodType type);
// The type whose wire value is exactly `value`; `other` for any other text.
FoodType foodTypeFromValue(const QString& value);
// The same, but none for a text that is no wire value.
std::optional<FoodType> foodTypeFromExactValue(const QString& value);

// A catalogue price as the POS can charge it: a number (or a decimal text)
// from ₹0 to maxPosAmount in whole paise. Anything else - absent, null, no
// number, below 0, beyond the bound, a fraction of a paisa - is unknown.
std::optional<double> readCatalogPrice(const Json& object, std::string_view key);
// The same for a number already read.
std::optional<double> catalogPrice(double rupees);
// A price as the service and the local store's JSON carry it: null when unknown.
Json catalogPriceJson(const std::optional<double>& price);

// One sellable size of an item ("Full", "Half"); price in rupees, none when
// the price the service holds cannot be read.
struct CatalogItemPortion {
    QString id;
    QString name;
    std::optional<double> price;
    bool isDefault = false;
    bool isActive = true;
    qint64 sortOrder = 0;

    // One entry of a portions list at `position`, which is its sort order
    // when the entry names none.
    static CatalogItemPortion fromJson(const Json& value, qint64 position);
    // The portion of an item that has none: "<itemId>_portion_full", "Full".
    static CatalogItemPortion defaultForItem(const QString& itemId, std::optional<double> price);
    Json toJson() const;

    bool operator==(const CatalogItemPortion&) const = default;
};

// The portions of an item read from a list or from JSON text, cleaned up:
// entries without a name or priced at ₹0 dropped (one of unknown price is
// kept), blank and repeated ids replaced by ids made from the item's id,
// sorted, at most one default (an active one). Never empty: without any
// entry, the synthetic "Full" portion at `basePrice`.
QList<CatalogItemPortion> portionsFromJson(
    const Json& raw, const QString& itemId, std::optional<double> basePrice);
QString portionsToJson(const QList<CatalogItemPortion>& portions);

// Ingredients from a list, from JSON text or from comma-separated text:
// trimmed, blanks dropped, each kept once regardless of letter case.
QStringList ingredientsFromJson(const Json& raw);
QStringList normalizeIngredients(const QStringList& ingredients);
QString ingredientsToJson(const QStringList& ingredients);

// One menu item. Its id is the service's UUID, or a temporary id while an
// item created on this device has not reached the service.
struct CatalogItem {
    QString id;
    QString categoryId;
    QString name;
    std::optional<QString> description;
    std::optional<QString> imageUrl;
    std::optional<QString> subcategoryId;
    std::optional<QString> kitchenId;
    std::optional<QString> kitchenName;
    std::optional<double> price; // none when unknown (readCatalogPrice)
    FoodType foodType = FoodType::other;
    QStringList ingredients;
    QList<CatalogItemPortion> portions;
    bool isAvailable = true;
    qint64 sortOrder = 0;
    // The copy of a picture picked for the item on this device (a file of the
    // restaurant's media folder). It lives in the local store only: the
    // service takes web addresses alone, so it is never sent, and a fetch
    // leaves it as it is.
    std::optional<QString> localImagePath;

    // Never fails: anything that is not an object reads as an empty one.
    static CatalogItem fromJson(const Json& value);

    // The active default portion, else the first active one, else the
    // synthetic "Full" portion at the base price.
    CatalogItemPortion defaultPortion() const;
    // The active portions; just defaultPortion() when none is active.
    QList<CatalogItemPortion> activePortions() const;

    bool operator==(const CatalogItem&) const = default;
};

struct CatalogCategory {
    QString id;
    QString name;
    std::optional<QString> description;
    std::optional<QString> imageUrl;
    std::optional<QString> kitchenId;
    bool isActive = true;
    qint64 sortOrder = 0;

    static CatalogCategory fromJson(const Json& value);

    bool operator==(const CatalogCategory&) const = default;
};

// A category with its items, as the menus of the catalogue, the point of
// sale and the order form show it.
struct CatalogSection {
    CatalogCategory category;
    QList<CatalogItem> items;

    bool operator==(const CatalogSection&) const = default;
};

} // namespace dovrenta
