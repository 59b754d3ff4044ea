#pragma once

#include "features/pos/application/pos_flow_context.h"

namespace dovrenta {

// The cart: the entry form with its catalogue item and portion, and the lines
// it adds; a line the kitchen has prepared changes only when the settings
// allow it and the user confirms, and a line on a kitchen ticket leaves the
// cart only once the user confirms.
class PosCartFlow {
public:
    explicit PosCartFlow(PosFlowContext& context)
        : context_(context)
    { }

    void setEntry(const PosEntryForm& entry);
    QCoro::Task<> openItemPicker();
    // Fills the entry with the item's portion; refused, with a message naming
    // the item, when the portion's price is unknown.
    bool setCatalogueSelection(const PosCatalogueSelection& selection);
    // Answers whether the portion was taken (see setCatalogueSelection).
    bool selectItemPortion(const QString& portionId);
    // Answers whether a portion was chosen.
    QCoro::Task<bool> openPortionPicker();
    void addItem();
    void incrementItem(const QString& localId);
    QCoro::Task<> decrementOrRemoveItem(QString localId);
    void updateItemDivision(const QString& localId, qint64 count);
    void updateItemNotes(const QString& localId, const QString& text);
    QCoro::Task<> toggleItemNotes(QString localId);

private:
    const PosState& state() const { return context_.state(); }

    bool tableHeldElsewhere() const;
    const PosCartItem* line(const QString& localId) const;
    void replaceLine(const QString& localId, const PosCartItem::Changes& changes);
    QCoro::Task<bool> confirmPreparedItemMutation(PosCartItem line, QString action);
    // Asks before a line already on a kitchen ticket leaves the cart.
    QCoro::Task<bool> confirmSentLineRemoval(PosCartItem line);

    PosFlowContext& context_;
};

} // namespace dovrenta
