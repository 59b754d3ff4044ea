#include "features/pos/application/pos_draft_flow.h"

#include "core/api/app_api_exception.h"
#include "core/utils/clock.h"
#include "core/utils/detached.h"
#include "features/auth/data/app_user.h"
#include "features/pos/application/pos_bill_flow.h"
#include "features/pos/application/pos_cart_rules.h"
#include "features/pos/application/pos_draft_rules.h"
#include "features/pos/application/pos_table_lock_controller.h"
#include "features/pos/data/pos_draft_repository.h"
#include "features/pos/data/pos_repository.h"

namespace dovrenta {

bool PosDraftFlow::hasDraftableContent() const
{
    return !state().isReadOnly() && !state().cart.isEmpty() && state().orderType.has_value();
}

QCoro::Task<> PosDraftFlow::saveDraft()
{
    if (!hasDraftableContent() || !context_.mayUsePos()) {
        co_return;
    }
    const QPointer<QObject> self = context_.alive();
    // The draft is the cart as it was when the save began.
    const PosState saved = state();
    QString label = draftDefaultLabel(saved, Clock::current().now().toLocalTime().time());
    if (!saved.customer && !saved.table) {
        auto asking = context_.interactions().askDraftLabel(label);
        const std::optional<QString> typed = co_await std::move(asking);
        if (!self || !typed || typed->trimmed().isEmpty()) {
            co_return;
        }
        label = typed->trimmed();
    }
    const PosDraft draft
        = draftFromState(saved, label, context_.user(), Clock::current().now().toLocalTime());
    const std::optional<QString> lockSession = draft.orderType == PosOrderType::eatIn
        ? std::optional(context_.lockState().sessionId)
        : std::nullopt;
    try {
        auto saving = context_.container().read(posDraftRepositoryProvider)->upsertDraft(draft, lockSession);
        co_await std::move(saving);
    } catch (const AppApiException&) {
        // Refused before anything was written (the demo restaurant): nothing to say.
        co_return;
    }
    if (!self) {
        co_return;
    }
    context_.update([&draft](PosState& s) { s.activeDraft = draft; });
    context_.interactions().notify(
        posText("pos.drafts.saved", "Draft saved: {label}", { { QStringLiteral("label"), draft.label } }));
}

QCoro::Task<> PosDraftFlow::openDrafts()
{
    if (!context_.mayUsePos()) {
        co_return;
    }
    const QPointer<QObject> self = context_.alive();
    auto picking = context_.interactions().pickDraft();
    const std::optional<PosDraft> draft = co_await std::move(picking);
    if (!self || !draft) {
        co_return;
    }
    auto restoring = restoreDraft(*draft);
    co_await std::move(restoring);
}

QCoro::Task<> PosDraftFlow::restoreDraft(PosDraft draft)
{
    if (state().isReadOnly() || !context_.mayUsePos()) {
        co_return;
    }
    const QPointer<QObject> self = context_.alive();
    const AsyncValue<PosBootstrap> bootstrap = context_.container().read(posBootstrapProvider);
    std::optional<DiningArea> area;
    std::optional<DiningTable> table;
    for (const DiningArea& candidate : bootstrap.hasValue() ? bootstrap.value().areas : QList<DiningArea>()) {
        if (!area && draft.diningAreaId && candidate.id == *draft.diningAreaId) {
            area = candidate;
        }
    }
    for (const DiningTable& candidate : area ? area->tables : QList<DiningTable>()) {
        if (!table && draft.diningTableId && candidate.id == *draft.diningTableId) {
            table = candidate;
        }
    }
    if (draft.orderType == PosOrderType::eatIn && table && !table->id.isEmpty()) {
        auto acquiring = context_.locks().acquire(table->id);
        const bool held = co_await std::move(acquiring);
        if (!self) {
            co_return;
        }
        if (!held) {
            const std::optional<PosTableLock> lock = context_.lockState().lockFor(table->id);
            context_.interactions().notify(
                tableTakenText(lock, posText("pos.table.locked", "This table is locked on another device.")));
            co_return;
        }
    }
    const std::optional<QString> previousTable
        = state().table ? std::optional(state().table->id) : std::nullopt;
    context_.update([&draft, &area, &table](PosState& s) {
        const std::optional<QString> address = draft.deliveryAddress;
        s.orderType = draft.orderType;
        s.customer = draftCustomer(draft);
        s.savedLocation = draftLocation(draft);
        s.usesOneTimeLocation = draft.orderType == PosOrderType::delivery && !draft.customerLocationId
            && address && !address->trimmed().isEmpty();
        s.oneTime = PosDeliveryPoint { .address = s.usesOneTimeLocation ? address : std::nullopt };
        s.sharedLocation.reset();
        s.area = area;
        s.table = table;
        s.cart = withLocalLineIds(draft.items);
        s.nextLineId = nextLineIdAfter(s.cart);
        s.currentOrder.reset();
        // A restored cart is an order of its own, not an update of the one sent last.
        s.createdOrder.reset();
        s.currentBill.reset();
        s.tableBills.clear();
        s.clearReadonlyBill();
        s.activeDraft = draft;
    });
    if (previousTable && (!table || table->id != *previousTable)) {
        context_.releaseTable(previousTable);
    }
    auto refreshing = bills_.refreshTableBills(table);
    co_await std::move(refreshing);
    if (!self) {
        co_return;
    }
    if (draft.customerId && context_.services().customerLocations) {
        auto locating = context_.services().customerLocations->refreshLocations(*draft.customerId);
        detached(std::move(locating), "Refreshing the customer's locations");
    }
    context_.interactions().notify(posText(
        "pos.drafts.restored", "Draft restored: {label}", { { QStringLiteral("label"), draft.label } }));
}

} // namespace dovrenta
