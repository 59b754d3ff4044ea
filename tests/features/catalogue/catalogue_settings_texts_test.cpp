/*
 * Checks the plain functions and editor state behind the category routing and kitchen settings
 * screens, with no widgets and no service. routing() builds one small data set from JSON, which
 * the two routing tests read as card texts and as the starting point of an editor. The kitchen
 * test runs tables of kitchens and print preferences through the text functions, in English.
 */
#include "core/localization/app_translations.h"
#include "features/catalogue/presentation/category_routing.h"
#include "features/catalogue/presentation/kitchen_settings_texts.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

// Covers the ways a kitchen can be named: k1 has a label, k2 has only a name, and k-gone is in no
// list. Starters names the missing kitchen and holds one subcategory without a kitchen and one
// with k2.
CatalogueSettingsData routing()
{
    CatalogueSettingsData data;
    data.kitchens
        = { ManagedKitchen::fromJson({ { "id", "k1" }, { "name", "Main" }, { "label", "Main Kitchen" } }),
              ManagedKitchen::fromJson({ { "id", "k2" }, { "name", "Bar" } }) };
    data.categories = {
        ManagedCatalogCategory::fromJson(
            { { "id", "c1" }, { "name", "Starters" }, { "kitchen_id", "k-gone" }, { "is_active", false },
                { "subcategories",
                    Json::array({ { { "id", "s1" }, { "name", "Dry" } },
                        { { "id", "s2" }, { "name", "Mocktails" }, { "kitchen_id", "k2" } } }) } }),
        ManagedCatalogCategory::fromJson({ { "id", "c2" }, { "name", "Mains" }, { "kitchen_id", "k1" } })
    };
    return data;
}

TEST(CategoryRoutingTest, KitchensShowTheirLabelOrThatNoneIsAssigned)
{
    const AppTranslations english(QStringLiteral("en"));
    const CatalogueSettingsData data = routing();
    const ManagedCatalogCategory& starters = data.categories[0];
    const ManagedCatalogCategory& mains = data.categories[1];
    EXPECT_EQ(routingKitchenText(english, data, mains.kitchenId), u"Main Kitchen");
    EXPECT_EQ(routingKitchenText(english, data, starters.kitchenId), u"Kitchen not assigned");
    EXPECT_EQ(routingSubcategoryKitchenText(english, data, starters, starters.subcategories[0]),
        u"Inherits Kitchen not assigned");
    EXPECT_EQ(routingSubcategoryKitchenText(english, data, starters, starters.subcategories[1]), u"Bar");
    ManagedCatalogCategory moved = starters;
    moved.kitchenId = QStringLiteral("k1");
    EXPECT_EQ(routingSubcategoryKitchenText(english, data, moved, moved.subcategories[0]),
        u"Inherits Main Kitchen");
    // The lookup returns a pointer into data and not to a copy, so it is good only as long as data
    // is.
    EXPECT_EQ(routingCategory(data, QStringLiteral("c2")), &data.categories[1]);
    EXPECT_EQ(routingCategory(data, QStringLiteral("gone")), nullptr);
    EXPECT_EQ(routingCategory(data, std::nullopt), nullptr);
}

TEST(CategoryRoutingTest, EditorsStartFromTheRecordAndKeepAnUnknownKitchen)
{
    const AppTranslations english(QStringLiteral("en"));
    const CatalogueSettingsData data = routing();

    // An id outside the choices is kept as the value with index -1, so an untouched editor doesn't
    // clear it. Only a valid choice replaces it: entry 1 is k2.
    RoutingEditorState unknown = RoutingEditorState::forCategory(data, &data.categories[0]);
    EXPECT_EQ(unknown.kitchenId(), QStringLiteral("k-gone"));
    EXPECT_EQ(unknown.chosenIndex(), -1);
    unknown.choose(1);
    EXPECT_EQ(unknown.kitchenId(), QStringLiteral("k2"));
    unknown.choose(7); // no such entry
    EXPECT_EQ(unknown.kitchenId(), QStringLiteral("k2"));

    const RoutingEditorState created = RoutingEditorState::forCategory(data, nullptr);
    EXPECT_TRUE(created.isNew());
    EXPECT_EQ(created.kitchenId(), QStringLiteral("k1")); // the first kitchen
    EXPECT_EQ(created.choices(),
        (QList<RoutingKitchenChoice> { { u"Main Kitchen"_qs, u"k1"_qs }, { u"Bar"_qs, u"k2"_qs } }));

    RoutingEditorState sub = RoutingEditorState::forSubcategory(
        english, data, data.categories[0], &data.categories[0].subcategories[1]);
    EXPECT_TRUE(sub.isSubcategory());
    EXPECT_EQ(sub.choices().first(), (RoutingKitchenChoice { u"Inherit category kitchen"_qs, std::nullopt }));
    // The inherit entry comes first and pushes the kitchens down by one, so k2 is at 2 here and at
    // 1 in a category's editor.
    EXPECT_EQ(sub.chosenIndex(), 2);
    // The inherit entry carries no id, so choosing it empties the kitchen. A new subcategory
    // starts there too, whereas a new category starts at the first kitchen.
    sub.choose(0);
    EXPECT_EQ(sub.kitchenId(), std::nullopt);
    EXPECT_EQ(
        RoutingEditorState::forSubcategory(english, data, data.categories[1], nullptr).chosenIndex(), 0);
}

TEST(KitchenTextsTest, CardsAndThePrinterTileDescribeTheKitchen)
{
    const AppTranslations english(QStringLiteral("en"));
    // Absent keys fall back to accepting orders and the default printer. A count may come as a
    // number or as digits in text; text that is no number, such as "three", counts as 1, while 0
    // is kept and takes the plural.
    const struct {
        Json kitchen;
        const char* subtitle;
    } cards[] = {
        { { { "print_copies", 1 } }, "Accepting orders | Default printer | 1 copy" },
        { { { "print_copies", "3" }, { "use_default_printer", false } },
            "Accepting orders | Kitchen printer | 3 copies" },
        { { { "print_copies", 0 }, { "is_accepting_orders", false } },
            "Not accepting orders | Default printer | 0 copies" },
        { { { "print_copies", "three" } }, "Accepting orders | Default printer | 1 copy" },
    };
    for (const auto& card : cards) {
        EXPECT_EQ(kitchen_texts::cardSubtitle(english, ManagedKitchen::fromJson(card.kitchen)),
            QString::fromUtf8(card.subtitle));
    }

    PrintPreference named { PrintArea::kitchenKot, ReceiptPrintSize::mm58, std::nullopt, false,
        QStringLiteral("ipp://printer/tandoor"), QStringLiteral("Tandoor TM-82") };
    // Drops the name but keeps the printer's address: the title then says not configured, while
    // the details line falls back to the address.
    PrintPreference unnamed = named;
    unnamed.printerName.reset();
    PrintPreference dialog { PrintArea::kitchenKot, ReceiptPrintSize::a4, true, true, std::nullopt,
        std::nullopt };
    // useDefault wins even when an override exists, as the first row shows. The dialog preference
    // has neither name nor address and still counts as configured, unlike the row with no
    // preference at all.
    const struct {
        bool useDefault;
        std::optional<PrintPreference> override;
        const char* title;
    } tiles[] = {
        { true, named, "Selected Printer: Default" },
        { false, named, "Selected Printer: Tandoor TM-82" },
        { false, dialog, "Selected Printer: System print dialog" },
        { false, unnamed, "Selected Printer: Not configured on this device" },
        { false, std::nullopt, "Selected Printer: Not configured on this device" },
    };
    for (const auto& tile : tiles) {
        EXPECT_EQ(kitchen_texts::printerTitle(english, tile.useDefault, tile.override),
            QString::fromUtf8(tile.title));
    }
    EXPECT_EQ(kitchen_texts::preferenceDetails(english, named),
        u"Tandoor TM-82 | 58mm | Preview off | Fallback off");
    EXPECT_EQ(kitchen_texts::preferenceDetails(english, unnamed),
        u"ipp://printer/tandoor | 58mm | Preview off | Fallback off");
    EXPECT_EQ(kitchen_texts::preferenceDetails(english, dialog),
        u"System print dialog | A4 | Preview on | Fallback on");
    EXPECT_EQ(
        kitchen_texts::preferenceDetails(english, std::nullopt), u"No default printer configuration saved.");
}

} // namespace
} // namespace dovrenta
