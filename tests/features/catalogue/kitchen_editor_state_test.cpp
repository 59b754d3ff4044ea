#include "features/catalogue/presentation/kitchen_editor_state.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

ManagedKitchen kitchenWithCopies(qint64 copies)
{
    ManagedKitchen kitchen;
    kitchen.id = QStringLiteral("k-1");
    kitchen.name = QStringLiteral("Tandoor");
    kitchen.printCopies = copies;
    return kitchen;
}

TEST(KitchenEditorStateTest, CopiesStepWithinOneToTen)
{
    const struct {
        qint64 stored;
        bool canDecrease;
        bool canIncrease;
        qint64 afterIncrease;
    } cases[] = { { 1, false, true, 2 }, { 10, true, false, 10 }, { 15, true, false, 15 },
        { 0, false, true, 1 }, { -3, false, true, 1 } };
    for (const auto& c : cases) {
        KitchenEditorState editor(kitchenWithCopies(c.stored));
        EXPECT_EQ(editor.canDecreaseCopies(), c.canDecrease) << c.stored;
        EXPECT_EQ(editor.canIncreaseCopies(), c.canIncrease) << c.stored;
        editor.increaseCopies();
        EXPECT_EQ(editor.copies(), c.afterIncrease) << c.stored;
    }
}

TEST(KitchenEditorStateTest, TheBodyCarriesTheEightKeysAndNothingForABlankName)
{
    KitchenEditorState created(std::nullopt);
    EXPECT_FALSE(created.id());
    created.name = QStringLiteral("   ");
    EXPECT_EQ(created.body(), std::nullopt);

    KitchenEditorState editor(kitchenWithCopies(3));
    editor.name = QStringLiteral(" Tandoor ");
    editor.isDefault = true;
    EXPECT_FALSE(editor.canChangeActive());
    editor.decreaseCopies();
    EXPECT_EQ(json::dump(*editor.body()),
        R"({"name":"Tandoor","label":"Tandoor","is_default":true,"is_active":true,)"
        R"("is_accepting_orders":true,"use_default_printer":true,"auto_print_kot":false,"print_copies":2})");
}

} // namespace
} // namespace dovrenta
