/*
 * Reads loosely formed JSON into categories, items and portions, and writes portions and
 * ingredients back as JSON text. Missing or odd fields fall back to defaults, and catalogue prices
 * pass through catalogPrice, which turns an unusable number into none. CatalogItem::fromJson needs
 * the id and base price before it reads portions, since both feed the generated ids and the
 * fallback portion. portionsFromJson settles ids, order and the default once; defaultPortion and
 * activePortions later search that list and make up a portion when none is active.
 */
#include "features/catalogue/data/catalog_models.h"

#include "core/utils/bill_pricing.h"

#include <QSet>

#include <algorithm>

namespace dovrenta {

namespace {

struct FoodTypeName {
    FoodType type;
    const char* value;
    const char* label;
};

// Every FoodType needs a row here: nameOf dereferences its search result without a check, so a
// type without one would read past the end of the table.
constexpr FoodTypeName foodTypeNames[] = {
    { FoodType::veg, "veg", "Veg" },
    { FoodType::nonVeg, "non_veg", "Non-veg" },
    { FoodType::egg, "egg", "Egg" },
    { FoodType::other, "other", "Other" },
};

const FoodTypeName& nameOf(FoodType type)
{
    return *std::find_if(std::begin(foodTypeNames), std::end(foodTypeNames),
        [type](const FoodTypeName& name) { return name.type == type; });
}

// True unless the value is the JSON literal false.
bool unlessFalse(const Json* value)
{
    // Only a real boolean false switches a flag off. An absent key, null, the number 0 and the
    // text "false" all count as true.
    return !(value != nullptr && value->is_boolean() && !value->get<bool>());
}

// A list held as a JSON array or as JSON text; anything else is no list.
Json decodeList(const Json& raw)
{
    if (raw.is_array()) {
        return raw;
    }
    if (!raw.is_string()) {
        return Json::array();
    }
    const QString text = json::textForm(raw);
    if (text.trimmed().isEmpty()) {
        return Json::array();
    }
    std::optional<Json> parsed = json::parse(text.toUtf8());
    return parsed && parsed->is_array() ? std::move(*parsed) : Json::array();
}

QStringList textForms(const Json& list)
{
    QStringList texts;
    for (const Json& element : list) {
        texts.append(json::textForm(element));
    }
    return texts;
}

} // namespace

QString foodTypeValue(FoodType type)
{
    return QString::fromLatin1(nameOf(type).value);
}

QString foodTypeLabel(FoodType type)
{
    return QString::fromLatin1(nameOf(type).label);
}

// The comparison is case-sensitive and does not trim, so "veg" matches while "Veg" and " veg" give
// none.
std::optional<FoodType> foodTypeFromExactValue(const QString& value)
{
    for (const FoodTypeName& name : foodTypeNames) {
        if (value == QLatin1String(name.value)) {
            return name.type;
        }
    }
    return std::nullopt;
}

FoodType foodTypeFromValue(const QString& value)
{
    return foodTypeFromExactValue(value).value_or(FoodType::other);
}

std::optional<double> readCatalogPrice(const Json& object, std::string_view key)
{
    const std::optional<double> price = json::readOptionalDouble(object, key);
    return price ? catalogPrice(*price) : std::nullopt;
}

// NaN fails the first comparison and so ends up as none, like a negative number.
std::optional<double> catalogPrice(double rupees)
{
    return rupees >= 0 && isPosAmount(rupees) ? std::optional(rupees) : std::nullopt;
}

Json catalogPriceJson(const std::optional<double>& price)
{
    return price ? Json(*price) : Json();
}

CatalogItemPortion CatalogItemPortion::fromJson(const Json& value, qint64 position)
{
    CatalogItemPortion portion;
    portion.id = json::readText(value, "id");
    portion.name = json::readFirstText(value, { "name", "label" }).value_or(QStringLiteral("Full"));
    portion.price = readCatalogPrice(value, "price");
    // Either key set to true is enough to make the portion a default, whereas one key set to false
    // is enough to make it inactive.
    portion.isDefault
        = json::isTrue(json::present(value, "is_default")) || json::isTrue(json::present(value, "default"));
    portion.isActive
        = unlessFalse(json::find(value, "is_active")) && unlessFalse(json::find(value, "enabled"));
    portion.sortOrder = json::readOptionalInt(value, "sort_order").value_or(position);
    return portion;
}

// The id depends on the item's id alone, so repeated calls for one item give the same portion id:
// item "i7" gets "i7_portion_full".
CatalogItemPortion CatalogItemPortion::defaultForItem(const QString& itemId, std::optional<double> price)
{
    return CatalogItemPortion { itemId + QStringLiteral("_portion_full"), QStringLiteral("Full"), price, true,
        true, 0 };
}

Json CatalogItemPortion::toJson() const
{
    return Json { { "id", id.toStdString() }, { "name", name.toStdString() },
        { "price", catalogPriceJson(price) }, { "is_default", isDefault }, { "is_active", isActive },
        { "sort_order", sortOrder } };
}

// Cleans in a fixed order: drop entries, make ids unique, sort, then choose the default. Ids come
// before the sort so that they reflect the place in the source list, and the default comes after
// it because "first active" means first in sorted order.
QList<CatalogItemPortion> portionsFromJson(
    const Json& raw, const QString& itemId, std::optional<double> basePrice)
{
    const Json entries = decodeList(raw);
    QList<CatalogItemPortion> kept;
    QSet<QString> taken;
    qint64 position = 0;
    for (const Json& entry : entries) {
        // The position advances for dropped entries too, and from here on it is one more than the
        // entry's index. A blank id on the third entry of item "i7" therefore becomes
        // "i7_portion_3", while its fallback sort order is 2.
        CatalogItemPortion portion = CatalogItemPortion::fromJson(entry, position++);
        portion.name = portion.name.trimmed();
        // An optional without a value never equals 0.0, so a portion of unknown price passes this
        // test and only a known price of zero is dropped.
        if (portion.name.isEmpty() || portion.price == 0.0) {
            continue;
        }
        portion.id = portion.id.trimmed();
        // The first entry with a given id keeps it; a later one with the same id gets a generated
        // id.
        if (portion.id.isEmpty() || taken.contains(portion.id)) {
            const QString first = itemId + QStringLiteral("_portion_") + QString::number(position);
            portion.id = first;
            // A generated id can clash with one the list already used. If the first entry is named
            // "i7_portion_2" and the second has a blank id, the second becomes "i7_portion_2_2".
            for (int counter = 2; taken.contains(portion.id); ++counter) {
                portion.id = first + u'_' + QString::number(counter);
            }
        }
        taken.insert(portion.id);
        kept.append(portion);
    }
    // This portion skips the checks above, so it may carry a base price of zero or none.
    if (kept.isEmpty()) {
        return { CatalogItemPortion::defaultForItem(itemId, basePrice) };
    }
    // Portions with equal sort order and equal name, ignoring case, keep their source order
    // because the sort is stable.
    std::stable_sort(kept.begin(), kept.end(), [](const CatalogItemPortion& a, const CatalogItemPortion& b) {
        if (a.sortOrder != b.sortOrder) {
            return a.sortOrder < b.sortOrder;
        }
        return a.name.toLower() < b.name.toLower();
    });
    auto chosen = std::find_if(kept.begin(), kept.end(),
        [](const CatalogItemPortion& portion) { return portion.isActive && portion.isDefault; });
    if (chosen == kept.end()) {
        chosen = std::find_if(
            kept.begin(), kept.end(), [](const CatalogItemPortion& portion) { return portion.isActive; });
    }
    // With no active portion the index is -1, which no element matches, so every default flag is
    // cleared. Otherwise exactly one stays set, even if several entries claimed it.
    const qsizetype chosenIndex = chosen == kept.end() ? -1 : chosen - kept.begin();
    for (qsizetype index = 0; index < kept.size(); ++index) {
        kept[index].isDefault = index == chosenIndex;
    }
    return kept;
}

QString portionsToJson(const QList<CatalogItemPortion>& portions)
{
    Json list = Json::array();
    for (const CatalogItemPortion& portion : portions) {
        list.push_back(portion.toJson());
    }
    return QString::fromStdString(json::dump(list));
}

// The first spelling wins and order is kept: "Salt", " salt ", "", "Oil" becomes "Salt", "Oil".
QStringList normalizeIngredients(const QStringList& ingredients)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString& entry : ingredients) {
        const QString trimmed = entry.trimmed();
        if (!trimmed.isEmpty() && !seen.contains(trimmed.toLower())) {
            seen.insert(trimmed.toLower());
            kept.append(trimmed);
        }
    }
    return kept;
}

QStringList ingredientsFromJson(const Json& raw)
{
    if (raw.is_array()) {
        return normalizeIngredients(textForms(raw));
    }
    if (!raw.is_string()) {
        return {};
    }
    const QString text = json::textForm(raw);
    if (text.trimmed().isEmpty()) {
        return {};
    }
    const std::optional<Json> parsed = json::parse(text.toUtf8());
    // Only text that fails to parse is split at commas. Text that parses to something other than
    // an array, such as a lone number, gives no ingredients.
    if (!parsed) {
        return normalizeIngredients(text.split(u','));
    }
    return parsed->is_array() ? normalizeIngredients(textForms(*parsed)) : QStringList();
}

// Normalizes again before writing, so a list filled by other code is stored without blanks or
// repeats too.
QString ingredientsToJson(const QStringList& ingredients)
{
    return QString::fromStdString(json::dump(json::textList(normalizeIngredients(ingredients))));
}

// localImagePath is not read from the JSON and stays empty in the result.
CatalogItem CatalogItem::fromJson(const Json& value)
{
    CatalogItem item;
    item.id = json::readText(value, "id");
    item.categoryId
        = json::readFirstText(value, { "category_id", "catalog_category_id" }).value_or(QString());
    item.name = json::readText(value, "name");
    item.description = json::readOptionalText(value, "description");
    item.imageUrl = json::readOptionalText(value, "image_url");
    item.subcategoryId = json::readFirstText(value, { "catalog_subcategory_id", "subcategory_id" });
    item.kitchenId = json::readOptionalText(value, "kitchen_id");
    item.kitchenName = json::readOptionalText(value, "kitchen_name");
    item.price = readCatalogPrice(value, "price");
    item.foodType = foodTypeFromValue(json::readText(value, "food_type"));
    if (const Json* ingredients = json::present(value, "ingredients")) {
        item.ingredients = ingredientsFromJson(*ingredients);
    }
    const Json* portions = json::firstPresent(value, { "portions", "sizes", "catalogue_item_portions" });
    // When none of the three keys is present, the null value decodes to an empty list and the item
    // gets its "Full" portion. item.id and item.price must already be set here.
    item.portions = portionsFromJson(portions ? *portions : Json(), item.id, item.price);
    item.isAvailable = unlessFalse(json::find(value, "is_available"));
    item.sortOrder = json::readOptionalInt(value, "sort_order").value_or(0);
    return item;
}

// Searches the flags anew, since the portions are a public field that may have been changed after
// reading. When every portion is inactive, the result is a made-up portion that is not in the
// list.
CatalogItemPortion CatalogItem::defaultPortion() const
{
    const auto activeDefault = std::find_if(portions.begin(), portions.end(),
        [](const CatalogItemPortion& portion) { return portion.isActive && portion.isDefault; });
    if (activeDefault != portions.end()) {
        return *activeDefault;
    }
    const auto active = std::find_if(
        portions.begin(), portions.end(), [](const CatalogItemPortion& portion) { return portion.isActive; });
    return active != portions.end() ? *active : CatalogItemPortion::defaultForItem(id, price);
}

QList<CatalogItemPortion> CatalogItem::activePortions() const
{
    QList<CatalogItemPortion> active;
    std::copy_if(portions.begin(), portions.end(), std::back_inserter(active),
        [](const CatalogItemPortion& portion) { return portion.isActive; });
    if (active.isEmpty()) {
        // With nothing active, both searches in defaultPortion fail as well, so this adds the
        // synthetic portion. Callers can thus count on at least one element.
        active.append(defaultPortion());
    }
    return active;
}

// An id or name gets no check here, so a category read from an empty object is still returned,
// active and with sort order 0.
CatalogCategory CatalogCategory::fromJson(const Json& value)
{
    CatalogCategory category;
    category.id = json::readText(value, "id");
    category.name = json::readText(value, "name");
    category.description = json::readOptionalText(value, "description");
    category.imageUrl = json::readOptionalText(value, "image_url");
    category.kitchenId = json::readOptionalText(value, "kitchen_id");
    category.isActive = unlessFalse(json::find(value, "is_active"));
    category.sortOrder = json::readOptionalInt(value, "sort_order").value_or(0);
    return category;
}

} // namespace dovrenta
