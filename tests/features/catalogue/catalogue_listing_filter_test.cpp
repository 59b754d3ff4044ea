/*
 * Tests CatalogueListingFilter from two sides: its conversion to and from a map of query
 * parameters, and the choice and order of products it gives for a list of sections. The first two
 * tests need only filter values. The rest share a menu of four items in a fixture and compare
 * lists of item ids, so a wrong selection and a wrong order both fail. Most checks are tables of
 * cases, with a label in the failure message to tell the rows apart.
 */
#include "features/catalogue/data/catalogue_listing_filter.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using Query = QMap<QString, QString>;

TEST(CatalogueListingFilterTest, TheAddressCarriesOnlyWhatDiffersAndReadsBackTheSame)
{
    // The empty map and the default filter stand for each other in both directions, which is why a
    // field at its default can be left out of the address.
    EXPECT_EQ(CatalogueListingFilter::fromQuery({}), CatalogueListingFilter());
    EXPECT_TRUE(CatalogueListingFilter().toQueryParameters().isEmpty());

    // Each field gets a value other than its default, so one forgotten in writing or in reading
    // breaks the comparison. The minimum of 250 lies above the maximum of 99.5, yet both come back
    // unchanged: conversion neither swaps nor drops them.
    CatalogueListingFilter every;
    every.query = QStringLiteral("paneer");
    every.categoryId = QStringLiteral("c1");
    every.foodType = FoodType::nonVeg;
    every.availability = CatalogueAvailabilityFilter::unavailable;
    every.image = CatalogueImageFilter::withImage;
    every.portions = CataloguePortionFilter::multiple;
    every.minPrice = 250;
    every.maxPrice = 99.5;
    every.sort = CatalogueSort::priceDescending;
    const Query written = every.toQueryParameters();
    EXPECT_EQ(written,
        (Query { { "q", "paneer" }, { "category", "c1" }, { "foodType", "non_veg" },
            { "availability", "unavailable" }, { "image", "withImage" }, { "portions", "multiple" },
            { "minPrice", "250" }, { "maxPrice", "99.5" }, { "sort", "priceDescending" } }));
    EXPECT_EQ(CatalogueListingFilter::fromQuery(written), every);
    // Nine parameters are written but seven count as filters: search text and sort are left out,
    // and the two price limits count separately. Clearing follows the same split.
    EXPECT_EQ(every.activeFilterCount(), 7);
    const CatalogueListingFilter cleared = every.clearFilters();
    EXPECT_EQ(cleared.activeFilterCount(), 0);
    EXPECT_EQ(cleared.query, every.query);
    EXPECT_EQ(cleared.sort, every.sort);

    // The default sort is not written at all, so it must come back through the default; the others
    // must come back through their names.
    for (const CatalogueSort sort : allCatalogueSorts) {
        CatalogueListingFilter sorted;
        sorted.sort = sort;
        EXPECT_EQ(CatalogueListingFilter::fromQuery(sorted.toQueryParameters()).sort, sort);
    }
}

TEST(CatalogueListingFilterTest, UnreadableParametersTakeTheirDefaults)
{
    // Free text is trimmed and blank text counts as absent, but names of choices must match
    // exactly, in case and spacing: "non_veg" is read, while "nonVeg" and " withImage" are not. A
    // price must be finite and not negative. "0" is a real limit, different from having none.
    const struct {
        Query query;
        CatalogueListingFilter expected;
    } cases[] = {
        { { { "q", "  dal  " } }, { .query = "dal" } },
        { { { "category", "   " } }, {} },
        { { { "category", " c1 " } }, { .categoryId = "c1" } },
        { { { "foodType", "non_veg" } }, { .foodType = FoodType::nonVeg } },
        { { { "foodType", "nonVeg" } }, {} },
        { { { "foodType", "Veg" } }, {} },
        { { { "sort", "PriceAscending" } }, {} },
        { { { "availability", "some" } }, {} },
        { { { "image", " withImage" } }, {} },
        { { { "minPrice", "-5" } }, {} },
        { { { "minPrice", "ten" } }, {} },
        { { { "minPrice", "inf" }, { "maxPrice", "nan" } }, {} },
        { { { "minPrice", "0" } }, { .minPrice = 0.0 } },
        { { { "maxPrice", "12.50" } }, { .maxPrice = 12.5 } },
    };
    for (const auto& c : cases) {
        // QMap::firstKey needs a map that isn't empty, so every row must hold a parameter. Keys
        // are sorted, so the row with two prices is labelled "maxPrice".
        EXPECT_EQ(CatalogueListingFilter::fromQuery(c.query), c.expected) << c.query.firstKey().toStdString();
    }
    // A limit counts by being present, not by its value, so 0 is still active.
    EXPECT_EQ((CatalogueListingFilter { .minPrice = 0.0 }).activeFilterCount(), 1);
    // Writing trims too: "  dal " leaves as "dal", the same text that reading would give.
    EXPECT_EQ((CatalogueListingFilter { .query = "  dal " }).toQueryParameters(), (Query { { "q", "dal" } }));
}

// Builds the item through fromJson, so the tests also depend on its parsing rules. Keys in `extra`
// overwrite the base fields of the same name.
CatalogItem item(const char* id, const char* name, double price, Json extra = Json::object())
{
    Json object { { "id", id }, { "name", name }, { "price", price } };
    object.update(extra);
    return CatalogItem::fromJson(object);
}

CatalogCategory category(const char* id, const char* name, qint64 sortOrder)
{
    return CatalogCategory { id, name, std::nullopt, std::nullopt, std::nullopt, true, sortOrder };
}

// Keeps the order in which the entries arrive, so callers can check sorting as well as filtering.
QStringList idsOf(const QList<CatalogSection>& sections, const CatalogueListingFilter& filter)
{
    QStringList ids;
    for (const CatalogueProductEntry& entry : catalogueProductEntries(sections, filter)) {
        ids.append(entry.item.id);
    }
    return ids;
}

// The values are picked so that similar rules give different results. Biryani's base price is 100
// but its default portion costs 80, "chai" is the one name in lower case, and its image address is
// a single blank.
class CatalogueEntriesTest : public ::testing::Test {
protected:
    // Two categories; the second comes first in menu order.
    const QList<CatalogSection> sections {
        { category("drinks", "Drinks", 2),
            { item("lassi", "Lassi", 60,
                  { { "sort_order", 1 }, { "ingredients", Json::array({ "curd", "sugar" }) } }),
                item("chai", "chai", 20,
                    { { "sort_order", 0 }, { "is_available", false }, { "image_url", " " } }) } },
        { category("mains", "Mains", 1),
            { item("biryani", "Biryani", 100,
                  { { "food_type", "non_veg" }, { "image_url", "https://example.test/b.png" },
                      { "portions",
                          Json::array({ { { "id", "h" }, { "name", "Half" }, { "price", 80 },
                                            { "is_default", true } },
                              { { "id", "f" }, { "name", "Family pack" }, { "price", 300 } } }) } }),
                item("dal", "Dal", 90,
                    { { "food_type", "veg" }, { "description", "Slow-cooked lentils" } }) } },
    };
};

TEST_F(CatalogueEntriesTest, FiltersKeepWhatPassesEveryTest)
{
    // Search ignores case and outer spaces, so " FAMILY " finds "Family pack". Price limits use
    // the default portion and include their ends: biryani at 80 passes a maximum of 90 and fails a
    // minimum of 90, while dal at exactly 90 passes both. Items without a food type don't match
    // "veg", and items without portions count as having one.
    const struct {
        const char* what;
        CatalogueListingFilter filter;
        QStringList ids;
    } cases[] = {
        { "nothing set keeps all, in menu order", {}, { "biryani", "dal", "chai", "lassi" } },
        { "search in a portion name", { .query = " FAMILY " }, { "biryani" } },
        { "search in an ingredient", { .query = "curd" }, { "lassi" } },
        { "search in the category's name", { .query = "drinks" }, { "chai", "lassi" } },
        { "search in the description", { .query = "lentil" }, { "dal" } },
        { "category", { .categoryId = "mains" }, { "biryani", "dal" } },
        { "food type", { .foodType = FoodType::veg }, { "dal" } },
        { "available", { .availability = CatalogueAvailabilityFilter::available },
            { "biryani", "dal", "lassi" } },
        { "unavailable", { .availability = CatalogueAvailabilityFilter::unavailable }, { "chai" } },
        { "with an image (blank counts as none)", { .image = CatalogueImageFilter::withImage },
            { "biryani" } },
        { "without an image", { .image = CatalogueImageFilter::withoutImage }, { "dal", "chai", "lassi" } },
        { "several portions", { .portions = CataloguePortionFilter::multiple }, { "biryani" } },
        { "one portion", { .portions = CataloguePortionFilter::single }, { "dal", "chai", "lassi" } },
        { "the default portion's price passes a max below the base price", { .maxPrice = 90.0 },
            { "biryani", "dal", "chai", "lassi" } },
        { "and fails a min above it", { .minPrice = 90.0 }, { "dal" } },
        { "a min above the max keeps nothing", { .minPrice = 100.0, .maxPrice = 50.0 }, {} },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(idsOf(sections, c.filter), c.ids) << c.what;
    }
}

TEST_F(CatalogueEntriesTest, APicturePickedOnThisDeviceCountsAsAnImage)
{
    QList<CatalogSection> picked = sections;
    // Lassi has no image address, so the local path alone must move it from one group to the
    // other. The indexes follow the order of declaration, not the menu order.
    picked[0].items[0].localImagePath = QStringLiteral("/media/items/lassi.jpg");
    EXPECT_EQ(
        idsOf(picked, { .image = CatalogueImageFilter::withImage }), (QStringList { "biryani", "lassi" }));
    EXPECT_EQ(
        idsOf(picked, { .image = CatalogueImageFilter::withoutImage }), (QStringList { "dal", "chai" }));
}

TEST_F(CatalogueEntriesTest, EverySort)
{
    // Names sort without regard to case, or "chai" would come after "Lassi". Sorting by category
    // uses the category's name, so Drinks precedes Mains, the reverse of menu order. Within a
    // category, or among equally available items, menu order still holds.
    const struct {
        CatalogueSort sort;
        QStringList ids;
    } cases[] = {
        { CatalogueSort::menuOrder, { "biryani", "dal", "chai", "lassi" } },
        { CatalogueSort::nameAscending, { "biryani", "chai", "dal", "lassi" } },
        { CatalogueSort::nameDescending, { "lassi", "dal", "chai", "biryani" } },
        { CatalogueSort::category, { "chai", "lassi", "biryani", "dal" } },
        { CatalogueSort::priceAscending, { "chai", "lassi", "biryani", "dal" } },
        { CatalogueSort::priceDescending, { "dal", "biryani", "lassi", "chai" } },
        { CatalogueSort::availability, { "biryani", "dal", "lassi", "chai" } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(idsOf(sections, { .sort = c.sort }), c.ids) << catalogueSortName(c.sort).toStdString();
    }
}

TEST_F(CatalogueEntriesTest, AnUnknownPriceSortsLastAndIsInNoPriceRange)
{
    QList<CatalogSection> withUnknown = sections;
    // A price of 1e17 is read as unknown. Halwa therefore comes last in both price directions, so
    // descending is not simply ascending reversed, and even a minimum of 0 leaves it out.
    withUnknown[1].items.append(
        CatalogItem::fromJson({ { "id", "halwa" }, { "name", "Halwa" }, { "price", 1e17 } }));
    const struct {
        const char* what;
        CatalogueListingFilter filter;
        QStringList ids;
    } cases[] = {
        { "no filter keeps it", {}, { "biryani", "dal", "halwa", "chai", "lassi" } },
        { "price low-high", { .sort = CatalogueSort::priceAscending },
            { "chai", "lassi", "biryani", "dal", "halwa" } },
        { "price high-low", { .sort = CatalogueSort::priceDescending },
            { "dal", "biryani", "lassi", "chai", "halwa" } },
        { "a min of 0", { .minPrice = 0.0 }, { "biryani", "dal", "chai", "lassi" } },
        { "a max", { .maxPrice = 1000.0 }, { "biryani", "dal", "chai", "lassi" } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(idsOf(withUnknown, c.filter), c.ids) << c.what;
    }
}

} // namespace
} // namespace dovrenta
