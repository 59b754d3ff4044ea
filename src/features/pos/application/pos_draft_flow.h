#pragma once

#include "features/pos/application/pos_flow_context.h"

namespace dovrenta {

class PosBillFlow;

// Drafts: the cart put aside under a label, and taken up again here or on
// another device of the restaurant.
class PosDraftFlow {
public:
    PosDraftFlow(PosFlowContext& context, PosBillFlow& bills)
        : context_(context)
        , bills_(bills)
    { }

    // Whether there is a cart to save: a mode, a line and no bill under review.
    bool hasDraftableContent() const;
    // Saves the cart as the active draft (a new one when there is none). The
    // label is asked for only when neither a customer nor a table is chosen.
    QCoro::Task<> saveDraft();
    // Shows the drafts and restores the one chosen.
    QCoro::Task<> openDrafts();
    // Puts the draft back on screen, taking its table first for eat-in; a
    // table held elsewhere leaves everything as it was.
    QCoro::Task<> restoreDraft(PosDraft draft);

private:
    const PosState& state() const { return context_.state(); }

    PosFlowContext& context_;
    PosBillFlow& bills_;
};

} // namespace dovrenta
