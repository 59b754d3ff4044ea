#include "features/pos/application/pos_screen_view.h"

#include "features/pos/application/catalogue_item_choice.h"
#include "features/pos/application/pos_state.h"

namespace dovrenta {

namespace {

bool hasAny(const AppUser& user, std::initializer_list<const char*> keys)
{
    return std::any_of(keys.begin(), keys.end(),
        [&user](const char* key) { return user.hasPermission(QString::fromLatin1(key)); });
}

// The entry of `list` with the id of `selected`, else `selected` itself.
template <typename T>
std::optional<T> currentCopy(const std::optional<T>& selected, const std::optional<QList<T>>& list)
{
    if (!selected || !list) {
        return selected;
    }
    const auto found = std::find_if(
        list->cbegin(), list->cend(), [&selected](const T& entry) { return entry.id == selected->id; });
    return found == list->cend() ? selected : std::optional<T>(*found);
}

} // namespace

PosPermissions PosPermissions::of(const std::optional<AppUser>& user)
{
    if (!user) {
        return {};
    }
    return { .createBills = hasAny(*user, { "pos.create_bill" }),
        .discardBills = hasAny(*user, { "pos.discard_bill" }),
        .settleBills = hasAny(*user, { "pos.settle_bill" }),
        .markTableForCleaning = hasAny(*user, { "tables.change_status", "tables.mark_cleaning" }),
        .freeTable = hasAny(*user, { "tables.change_status", "tables.mark_free" }) };
}

PosScreenView buildPosScreenView(const PosState& state, const PosScreenSources& sources)
{
    PosScreenView view;
    view.bootstrap = sources.bootstrap;
    view.lockState = sources.lockState;
    if (state.table) {
        const QString& tableId = state.table->id;
        view.tableLock = sources.lockState.lockFor(tableId);
        view.lockedByOther
            = state.orderType == PosOrderType::eatIn && sources.lockState.isLockedByOther(tableId);
        view.lockSyncPending = sources.lockState.isSyncPending && sources.lockState.ownedTableId == tableId;
    }
    view.entryLocked = state.isReadOnly() || view.lockedByOther;
    view.requireTableCleaning = sources.storeConfig && sources.storeConfig->requireTableCleaning;
    if (sources.billPrint) {
        view.billPrintSize = sources.billPrint->size;
    }
    if (sources.catalogue) {
        view.catalogueItems = availableCatalogueItems(*sources.catalogue);
    }
    view.customer = currentCopy(state.customer, sources.customers);
    if (state.customer) {
        view.customerLocations = sources.customerLocations.value_or(state.customer->locations);
    }
    view.savedLocation = currentCopy(
        state.savedLocation, state.customer ? std::optional(view.customerLocations) : std::nullopt);
    view.permissions = PosPermissions::of(sources.user);
    return view;
}

} // namespace dovrenta
