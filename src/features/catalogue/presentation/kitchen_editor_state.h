#pragma once

#include "core/utils/json.h"
#include "features/catalogue/data/catalogue_settings_models.h"
#include "features/pos/data/kot_ticket.h"

#include <QString>

#include <optional>

namespace dovrenta {

// The values of the kitchen editor, without widgets, and the body it saves.
class KitchenEditorState {
public:
    static constexpr qint64 maxCopies = KotTicket::maxPrintCopies;

    // `kitchen`: the kitchen to edit, none for a new one.
    explicit KitchenEditorState(const std::optional<ManagedKitchen>& kitchen);

    const std::optional<QString>& id() const { return id_; }

    QString name;
    bool isDefault = false;
    bool isActive = true;
    bool isAcceptingOrders = true;
    bool useDefaultPrinter = true;
    bool autoPrintKot = false;

    qint64 copies() const { return copies_; }
    bool canDecreaseCopies() const { return copies_ > 1; }
    bool canIncreaseCopies() const { return copies_ < maxCopies; }
    void decreaseCopies();
    void increaseCopies();

    // The active switch is locked while the kitchen is the default one.
    bool canChangeActive() const { return !isDefault; }

    // The request body, its keys in the service's order; none for a blank
    // name, which saves nothing.
    std::optional<Json> body() const;

private:
    std::optional<QString> id_;
    qint64 copies_ = 1;
};

} // namespace dovrenta
