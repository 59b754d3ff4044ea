/*
 * Checks how catalogue JSON becomes items, portions, prices and ingredients, and how an item
 * survives the trip through its local database row. Most tests are tables: each row's fields are
 * laid over a small base item, parsed, and compared with the expected result. The base item's id
 * "i1" and price 120 reappear in the expectations, because portion ids and the fallback portion's
 * price are derived from them. Malformed input is expected to give a default or an unknown value
 * rather than an error.
 */
#include "core/utils/bill_pricing.h"
#include "features/catalogue/data/catalog_local_rows.h"
#include "features/catalogue/data/catalog_models.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

// Lays the fields over a base item, so a row names only what it tests. A given key replaces the
// base value: { "price", nullptr } gives an item with an unknown price instead of 120.
CatalogItem itemOf(const Json& fields)
{
    Json object { { "id", "i1" }, { "price", 120 } };
    object.update(fields);
    return CatalogItem::fromJson(object);
}

// Keeps the order of the portions, so comparing the ids also checks the sorting.
QStringList idsOf(const QList<CatalogItemPortion>& portions)
{
    QStringList ids;
    for (const CatalogItemPortion& portion : portions) {
        ids.append(portion.id);
    }
    return ids;
}

TEST(CatalogModelsTest, FoodTypesReadOnlyTheirExactWireValues)
{
    const struct {
        const char* text;
        FoodType expected;
        // Tells a real "other" from the fallback: both read as FoodType::other, but only the exact
        // wire text gives a value from foodTypeFromExactValue.
        bool exact;
    } cases[] = {
        { "veg", FoodType::veg, true },
        { "non_veg", FoodType::nonVeg, true },
        { "egg", FoodType::egg, true },
        { "other", FoodType::other, true },
        { "Veg", FoodType::other, false },
        { "non-veg", FoodType::other, false },
        { "nonVeg", FoodType::other, false },
        { "", FoodType::other, false },
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(foodTypeFromValue(text), c.expected) << c.text;
        EXPECT_EQ(foodTypeFromExactValue(text).has_value(), c.exact) << c.text;
        // Only exact texts can be written back unchanged; "Veg" reads as other and would come back
        // as "other".
        if (c.exact) {
            EXPECT_EQ(foodTypeValue(c.expected), text);
        }
    }
    EXPECT_EQ(itemOf({ { "food_type", "non_veg" } }).foodType, FoodType::nonVeg);
    EXPECT_EQ(itemOf({ { "food_type", nullptr } }).foodType, FoodType::other);
}

// A portion without an id gets the item's id and its position counted from 1, as in
// "i1_portion_2". In the repeated-id row the first entry keeps "i1_portion_2"; the second would
// get the same id from its position, so it takes a counter, "i1_portion_2_2"; the third becomes
// "i1_portion_3". With no usable portion left, one "Full" portion at the item's price stands in.
TEST(CatalogModelsTest, PortionsFromEveryAliasWithTheirFallbacks)
{
    // One list used under each alias and as JSON text, so those rows differ only in how the
    // portions arrive.
    const Json two = Json::array({ { { "id", "p1" }, { "name", "Full" }, { "price", 200 } },
        { { "id", "p2" }, { "name", "Half" }, { "price", 120 } } });
    const struct {
        const char* what;
        Json fields;
        QStringList ids;
        QStringList names;
        // An empty optional is a price that could not be read. Such a portion stays in the list,
        // while one at 0 is dropped.
        QList<std::optional<double>> prices;
        // The first portion after sorting, as no row marks a default. In the sorting row "z" has
        // no sort order and takes its position 0, ahead of the two at 1, where "a" comes before
        // "B" when case is ignored.
        QString defaultId;
    } cases[] = {
        { "no portions at all", Json::object(), { "i1_portion_full" }, { "Full" }, { 120 },
            "i1_portion_full" },
        { "portions", { { "portions", two } }, { "p1", "p2" }, { "Full", "Half" }, { 200, 120 }, "p1" },
        { "sizes", { { "sizes", two } }, { "p1", "p2" }, { "Full", "Half" }, { 200, 120 }, "p1" },
        { "catalogue_item_portions", { { "catalogue_item_portions", two } }, { "p1", "p2" },
            { "Full", "Half" }, { 200, 120 }, "p1" },
        { "null portions fall through to sizes", { { "portions", nullptr }, { "sizes", two } },
            { "p1", "p2" }, { "Full", "Half" }, { 200, 120 }, "p1" },
        { "portions as JSON text", { { "portions", two.dump() } }, { "p1", "p2" }, { "Full", "Half" },
            { 200, 120 }, "p1" },
        { "an empty object", { { "portions", Json::object() } }, { "i1_portion_full" }, { "Full" }, { 120 },
            "i1_portion_full" },
        { "an empty text", { { "portions", "  " } }, { "i1_portion_full" }, { "Full" }, { 120 },
            "i1_portion_full" },
        { "text that is no JSON", { { "portions", "[oops" } }, { "i1_portion_full" }, { "Full" }, { 120 },
            "i1_portion_full" },
        { "zero prices dropped, an unreadable one kept as unknown",
            { { "portions",
                Json::array(
                    { { { "id", "a" }, { "price", 0 } }, { { "id", "b" }, { "price", "lots" } } }) } },
            { "b" }, { "Full" }, { std::nullopt }, "b" },
        { "no name reads as Full; label is an alias; names and ids trimmed",
            { { "portions",
                Json::array({ { { "id", " x " }, { "price", 90 } },
                    { { "label", " Small " }, { "price", 60 } } }) } },
            { "x", "i1_portion_2" }, { "Full", "Small" }, { 90, 60 }, "x" },
        { "a repeated id gets the position's id, a taken one a counter",
            { { "portions",
                Json::array({ { { "id", "i1_portion_2" }, { "name", "A" }, { "price", 10 } },
                    { { "id", "i1_portion_2" }, { "name", "B" }, { "price", 20 } },
                    { { "id", "i1_portion_2" }, { "name", "C" }, { "price", 30 } } }) } },
            { "i1_portion_2", "i1_portion_2_2", "i1_portion_3" }, { "A", "B", "C" }, { 10, 20, 30 },
            "i1_portion_2" },
        { "sorted by sort order (position as default), then name without case",
            { { "portions",
                Json::array({ { { "id", "z" }, { "name", "Zed" }, { "price", 1 } },
                    { { "id", "two" }, { "name", "b" }, { "price", 1 }, { "sort_order", 2 } },
                    { { "id", "one" }, { "name", "B" }, { "price", 1 }, { "sort_order", 1 } },
                    { { "id", "one-a" }, { "name", "a" }, { "price", 1 }, { "sort_order", 1 } } }) } },
            { "z", "one-a", "one", "two" }, { "Zed", "a", "B", "b" }, { 1, 1, 1, 1 }, "z" },
    };
    for (const auto& c : cases) {
        const CatalogItem item = itemOf(c.fields);
        EXPECT_EQ(idsOf(item.portions), c.ids) << c.what;
        QStringList names;
        QList<std::optional<double>> prices;
        for (const CatalogItemPortion& portion : item.portions) {
            names.append(portion.name);
            prices.append(portion.price);
        }
        EXPECT_EQ(names, c.names) << c.what;
        EXPECT_EQ(prices, c.prices) << c.what;
        EXPECT_EQ(item.defaultPortion().id, c.defaultId) << c.what;
        // Exactly one portion carries the flag, even when the input marks none, so
        // defaultPortion() and the list agree.
        EXPECT_EQ(std::count_if(item.portions.begin(), item.portions.end(),
                      [](const CatalogItemPortion& portion) { return portion.isDefault; }),
            1)
            << c.what;
    }
}

// Zero and maxPosAmount are both inside the range. A value is not rounded to fit: 0.004 is finer
// than a paisa and reads as unknown, not as 0.
TEST(CatalogModelsTest, APriceIsReadWithinThePosBoundsOrIsUnknown)
{
    const struct {
        const char* what;
        // Separates an absent key from a key holding null; both must read as unknown.
        std::optional<Json> price; // none: no price at all
        std::optional<double> expected;
    } cases[] = {
        { "missing", std::nullopt, std::nullopt },
        { "null", Json(), std::nullopt },
        { "text that is no number", Json("abc"), std::nullopt },
        { "below 0", Json(-1), std::nullopt },
        { "0", Json(0), 0.0 },
        { "a fraction of a paisa", Json(0.004), std::nullopt },
        { "beyond the bound", Json(1e17), std::nullopt },
        { "far beyond the bound", Json(1e308), std::nullopt },
        { "whole paise", Json(12.5), 12.5 },
        { "a decimal text", Json("12.50"), 12.5 },
        { "the bound", Json(maxPosAmount), maxPosAmount },
    };
    for (const auto& c : cases) {
        Json object { { "id", "i1" }, { "name", "Thali" } };
        Json portion { { "id", "p" }, { "name", "Half" } };
        // The same value goes on the item and on a portion, so one row checks both readers against
        // one expectation.
        if (c.price) {
            object["price"] = *c.price;
            portion["price"] = *c.price;
        }
        EXPECT_EQ(readCatalogPrice(object, "price"), c.expected) << c.what;
        const CatalogItem item = CatalogItem::fromJson(object);
        EXPECT_EQ(item.price, c.expected) << c.what;
        // This object lists no portions, so the default is the "Full" one made from the item, and
        // it takes over the item's price, be it 0 or unknown.
        EXPECT_EQ(item.defaultPortion().price, c.expected) << c.what;
        // A portion at ₹0 is no size to sell; any other is kept with the price read.
        const CatalogItem sized = itemOf({ { "portions", Json::array({ portion }) } });
        // With 0 the only portion is dropped and "i1_portion_full" takes its place. An unknown
        // price compares unequal to 0.0, so that portion keeps its id "p".
        EXPECT_EQ(idsOf(sized.portions), QStringList { c.expected == 0.0 ? "i1_portion_full" : "p" })
            << c.what;
        if (c.expected != 0.0) {
            EXPECT_EQ(sized.portions.first().price, c.expected) << c.what;
        }
    }
}

TEST(CatalogModelsTest, TheDefaultPortionIsOneActivePortion)
{
    // Builds an active portion at 50 with its id as its name; the extra fields add to these or
    // replace them.
    const auto portion = [](const char* id, Json extra) {
        Json entry { { "id", id }, { "name", id }, { "price", 50 } };
        entry.update(extra);
        return entry;
    };
    const struct {
        const char* what;
        Json portions;
        // The ids flagged in the item's own list. It is empty when no portion is active, although
        // defaultPortion() still gives one.
        QStringList defaults;
        QString defaultId;
        qsizetype active;
    } cases[] = {
        { "two marked: the first stays",
            Json::array({ portion("a", { { "is_default", true } }), portion("b", { { "default", true } }) }),
            { "a" }, "a", 2 },
        { "none marked: the first active",
            Json::array({ portion("a", { { "is_active", false } }), portion("b", Json::object()) }), { "b" },
            "b", 1 },
        { "an inactive default never stays",
            Json::array({ portion("a", { { "is_default", true }, { "enabled", false } }),
                portion("b", Json::object()) }),
            { "b" }, "b", 1 },
        { "none active: the synthetic Full at the base price",
            Json::array(
                { portion("a", { { "is_active", false } }), portion("b", { { "is_active", false } }) }),
            {}, "i1_portion_full", 1 },
        { "only literal booleans count",
            Json::array({ portion("a", { { "is_active", "false" }, { "is_default", "true" } }),
                portion("b", { { "is_default", 1 } }) }),
            { "a" }, "a", 2 },
    };
    // In the last row the text "false" does not switch "a" off, and neither the text "true" nor
    // the number 1 marks a default. Both portions stay active, and "a" is the default for being
    // first.
    for (const auto& c : cases) {
        const CatalogItem item = itemOf({ { "portions", c.portions } });
        QStringList defaults;
        for (const CatalogItemPortion& p : item.portions) {
            if (p.isDefault) {
                defaults.append(p.id);
            }
        }
        EXPECT_EQ(defaults, c.defaults) << c.what;
        EXPECT_EQ(item.defaultPortion().id, c.defaultId) << c.what;
        EXPECT_EQ(item.activePortions().size(), c.active) << c.what;
    }
    const CatalogItem allInactive
        = itemOf({ { "portions", Json::array({ portion("a", { { "is_active", false } }) }) } });
    EXPECT_EQ(allInactive.defaultPortion().price, 120);
}

// Text is tried as JSON first, and only text that is not JSON is split at commas. So "42" and a
// quoted "tomato" give nothing, being valid JSON but no list. Entries are trimmed, blanks dropped,
// and repeats compared without case, the first spelling staying: " rice " and "Rice" give "rice".
TEST(CatalogModelsTest, IngredientsFromListsJsonTextOrCommas)
{
    const struct {
        Json raw;
        QStringList expected;
    } cases[] = {
        { Json::array({ " rice ", "", "Rice", "dal" }), { "rice", "dal" } },
        { "tomato, onion, Tomato", { "tomato", "onion" } },
        { R"([" a ", "A", "b"])", { "a", "b" } },
        { "42", {} },
        { R"("tomato")", {} },
        { "   ", {} },
        { Json::object(), {} },
        { 12, {} },
        { Json::array({ 1, true }), { "1", "true" } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ingredientsFromJson(c.raw), c.expected) << c.raw.dump();
    }
    // Writing cleans the list in the same way, so the stored text has neither blanks around names
    // nor repeats.
    EXPECT_EQ(ingredientsToJson({ " a", "A", "b " }), QStringLiteral(R"(["a","b"])"));
}

TEST(CatalogModelsTest, OtherFieldsWithTheirAliasesAndDefaults)
{
    const CatalogItem empty = CatalogItem::fromJson(Json::array({ 1, 2 }));
    EXPECT_EQ(empty.id, QString());
    EXPECT_EQ(empty.price, std::nullopt);
    EXPECT_EQ(empty.foodType, FoodType::other);
    EXPECT_TRUE(empty.isAvailable);
    EXPECT_EQ(idsOf(empty.portions), QStringList { "_portion_full" });

    // When both names are present, category_id wins over catalog_category_id.
    EXPECT_EQ(itemOf({ { "category_id", "c1" }, { "catalog_category_id", "c2" } }).categoryId,
        QStringLiteral("c1"));
    EXPECT_EQ(itemOf({ { "catalog_category_id", "c2" } }).categoryId, QStringLiteral("c2"));
    // The preference is the other way round here: catalog_subcategory_id wins over subcategory_id.
    EXPECT_EQ(itemOf({ { "catalog_subcategory_id", "s1" }, { "subcategory_id", "s2" } }).subcategoryId,
        QStringLiteral("s1"));
    EXPECT_EQ(itemOf({ { "subcategory_id", "s2" } }).subcategoryId, QStringLiteral("s2"));
    // Only a literal false makes an item unavailable. Null, 0 and texts such as "no" leave it
    // available.
    for (const Json& available : { Json(nullptr), Json("false"), Json(0), Json("no") }) {
        EXPECT_TRUE(itemOf({ { "is_available", available } }).isAvailable) << available.dump();
    }
    EXPECT_FALSE(itemOf({ { "is_available", false } }).isAvailable);
    EXPECT_FALSE(CatalogCategory::fromJson({ { "is_active", false } }).isActive);
    // A sort order may arrive as text.
    EXPECT_EQ(CatalogCategory::fromJson({ { "sort_order", "7" } }).sortOrder, 7);
}

TEST(CatalogModelsTest, TheLocalRowReadsBackTheSameItem)
{
    // Sets values that differ from the defaults, such as egg, unavailable and sort order 4, so a
    // field lost on the way shows up as a difference.
    const CatalogItem item
        = itemOf({ { "category_id", "c1" }, { "description", "Rich" }, { "kitchen_id", "k1" },
            { "food_type", "egg" }, { "ingredients", Json::array({ "egg", "Egg", "onion" }) },
            { "portions", Json::array({ { { "id", "p" }, { "name", "Half" }, { "price", 70 } } }) },
            { "is_available", false }, { "sort_order", 4 } });
    const LocalCatalogItemsCompanion companion = itemToLocal(item);
    // Stands for the row the database would give back. A new column must be copied here too, or
    // the comparison below runs with its default value.
    LocalCatalogItem row;
    row.id = companion.id.value();
    row.categoryId = companion.categoryId.value();
    row.name = companion.name.value();
    row.description = companion.description.value();
    row.kitchenId = companion.kitchenId.value();
    row.price = companion.price.value();
    row.foodType = companion.foodType.value();
    row.portionsJson = companion.portionsJson.value();
    row.ingredientsJson = companion.ingredientsJson.value();
    row.isAvailable = companion.isAvailable.value();
    row.sortOrder = companion.sortOrder.value();
    // Compares whole items, so portions and ingredients must also survive being stored as JSON
    // text.
    EXPECT_EQ(itemFromLocal(row), item);

    // An unknown price, of the item and of a portion, reads back unknown; so
    // does a price no catalogue price can be that an older row holds.
    const CatalogItem unknown = itemOf({ { "price", nullptr },
        { "portions", Json::array({ { { "id", "p" }, { "name", "Half" }, { "price", 1e17 } } }) } });
    // Only the id, price and portions are replaced; the other columns keep the first item's
    // values, which the checks below do not look at.
    const LocalCatalogItemsCompanion unknownRow = itemToLocal(unknown);
    row.id = unknownRow.id.value();
    row.price = unknownRow.price.value();
    row.portionsJson = unknownRow.portionsJson.value();
    const CatalogItem readBack = itemFromLocal(row);
    EXPECT_EQ(readBack.price, std::nullopt);
    EXPECT_EQ(readBack.portions.first().price, std::nullopt);
    // One price is beyond the upper bound and the other is finer than a paisa; the reader applies
    // the same limits to a stored price as to one from JSON.
    for (const double stored : { 1e17, 0.004 }) {
        row.price = stored;
        EXPECT_EQ(itemFromLocal(row).price, std::nullopt) << stored;
    }
}

} // namespace
} // namespace dovrenta
