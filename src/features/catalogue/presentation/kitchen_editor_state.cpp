/*
 * Copies a kitchen into editable values, keeps the copy count within its steps and turns the
 * values into the JSON body to save.
 */
#include "features/catalogue/presentation/kitchen_editor_state.h"

#include <algorithm>

namespace dovrenta {

KitchenEditorState::KitchenEditorState(const std::optional<ManagedKitchen>& kitchen)
{
    // A new kitchen keeps the header's defaults: active, accepting orders, on the default printer,
    // with one copy.
    if (!kitchen) {
        return;
    }
    id_ = kitchen->id;
    name = kitchen->name;
    isDefault = kitchen->isDefault;
    isActive = kitchen->isActive;
    isAcceptingOrders = kitchen->isAcceptingOrders;
    useDefaultPrinter = kitchen->useDefaultPrinter;
    autoPrintKot = kitchen->autoPrintKot;
    copies_ = kitchen->printCopies;
}

void KitchenEditorState::decreaseCopies()
{
    if (canDecreaseCopies()) {
        --copies_;
    }
}

void KitchenEditorState::increaseCopies()
{
    if (canIncreaseCopies()) {
        // A stored count below one prints one copy; the first step up starts there.
        copies_ = std::max<qint64>(copies_, 0) + 1;
    }
}

std::optional<Json> KitchenEditorState::body() const
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    // The trimmed name is sent as both name and label, so " Grill " gives "Grill" twice, and a
    // label that differed before is replaced on saving.
    return Json { { "name", trimmed.toStdString() }, { "label", trimmed.toStdString() },
        { "is_default", isDefault }, { "is_active", isActive }, { "is_accepting_orders", isAcceptingOrders },
        { "use_default_printer", useDefaultPrinter }, { "auto_print_kot", autoPrintKot },
        { "print_copies", copies_ } };
}

} // namespace dovrenta
