#include "features/pos/application/catalogue_item_choice.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

CatalogItem item(const char* name, bool available = true, std::optional<QString> description = std::nullopt)
{
    CatalogItem made;
    made.id = QString::fromUtf8(name);
    made.name = QString::fromUtf8(name);
    made.description = std::move(description);
    made.isAvailable = available;
    made.price = 90;
    return made;
}

QStringList names(const QList<CatalogItem>& items)
{
    QStringList shown;
    for (const CatalogItem& item : items) {
        shown.append(item.name);
    }
    return shown;
}

TEST(CatalogueItemChoiceTest, OffersAvailableItemsOfActiveCategoriesByNameAcrossCategories)
{
    const QList<CatalogSection> sections {
        { .category = { .id = u"drinks"_qs }, .items = { item("Banana shake"), item("Cola", false) } },
        { .category = { .id = u"closed"_qs, .isActive = false }, .items = { item("Aloo tikki") } },
        { .category = { .id = u"juice"_qs },
            .items = { item("apple juice"), item("Zucchini", true, u" Grilled "_qs) } },
    };
    const QList<CatalogItem> offered = availableCatalogueItems(sections);
    EXPECT_EQ(names(offered), (QStringList { u"apple juice"_qs, u"Banana shake"_qs, u"Zucchini"_qs }));
    EXPECT_EQ(names(searchCatalogueItems(offered, u" GRILL "_qs)), QStringList { u"Zucchini"_qs })
        << "the description is searched too";
    EXPECT_EQ(names(searchCatalogueItems(offered, u"aloo"_qs)), QStringList()) << "never offered";
}

TEST(CatalogueItemChoiceTest, PortionsAreFoundByNameOrByTheirPriceAsMoney)
{
    CatalogItem biryani = item("Biryani");
    biryani.portions = { { .id = u"h"_qs, .name = u"Half"_qs, .price = 180 },
        { .id = u"f"_qs, .name = u"Full"_qs, .price = 250 },
        { .id = u"x"_qs, .name = u"Old"_qs, .isActive = false },
        { .id = u"k"_qs, .name = u"Family"_qs, .price = 1250 } };
    const auto found = [&](const QString& text) {
        QStringList ids;
        for (const CatalogItemPortion& portion : searchPortions(biryani, text)) {
            ids.append(portion.id);
        }
        return ids;
    };
    EXPECT_EQ(found(u"250"_qs), (QStringList { u"f"_qs, u"k"_qs }));
    EXPECT_EQ(found(u"₹"_qs), (QStringList { u"h"_qs, u"f"_qs, u"k"_qs }));
    EXPECT_EQ(found(u"1,2"_qs), QStringList { u"k"_qs });
    EXPECT_EQ(found(u"FAM"_qs), QStringList { u"k"_qs });
    EXPECT_EQ(found(u"old"_qs), QStringList()) << "inactive portions are never offered";
}

} // namespace
} // namespace dovrenta
