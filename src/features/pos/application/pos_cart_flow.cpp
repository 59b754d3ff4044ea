#include "features/pos/application/pos_cart_flow.h"

#include "features/payments/application/payment_amount.h"
#include "features/pos/application/pos_cart_rules.h"
#include "features/pos/application/pos_table_lock_controller.h"

#include <QRegularExpression>

namespace dovrenta {

namespace {

std::optional<qint64> wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Whether a typed quantity is beyond what a line may hold; a run of digits too
// long for a number (a barcode typed into the field) is too.
bool exceedsLineQuantity(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]+$"));
    const std::optional<qint64> quantity = wholeNumber(text);
    return quantity ? *quantity > maxLineQuantity : digits.match(text.trimmed()).hasMatch();
}

PosText quantityLimitText()
{
    return posText("pos.error.quantity_limit", "Quantity can be at most {max}.",
        { { QStringLiteral("max"), QString::number(maxLineQuantity) } });
}

// A price as typed, in whole paise: none unless it is an amount above 0.
std::optional<qint64> pricePaise(const QString& text)
{
    const std::optional<qint64> paise = parsePaise(text);
    return paise && *paise > 0 ? paise : std::nullopt;
}

} // namespace

bool PosCartFlow::tableHeldElsewhere() const
{
    return state().table && context_.lockState().isLockedByOther(state().table->id);
}

void PosCartFlow::setEntry(const PosEntryForm& entry)
{
    context_.update([&entry](PosState& s) { s.entry = entry; });
}

QCoro::Task<> PosCartFlow::openItemPicker()
{
    if (state().isReadOnly() || !context_.mayUsePos()) {
        co_return;
    }
    const QPointer<QObject> self = context_.alive();
    auto picking = context_.interactions().pickItem();
    const std::optional<PosCatalogueSelection> selection = co_await std::move(picking);
    if (self && selection && setCatalogueSelection(*selection)) {
        context_.update([&selection](PosState& s) { s.entry.itemName = selection->item.name; });
    }
}

bool PosCartFlow::setCatalogueSelection(const PosCatalogueSelection& selection)
{
    const std::optional<double> price = selection.portion.price;
    if (!price) {
        context_.interactions().notify(
            posText("catalogue.price.unusable", "{dish} has no usable price: set its price in Catalogue.",
                { { QStringLiteral("dish"), selection.item.name } }));
        return false;
    }
    context_.update([&selection, &price](PosState& s) {
        s.entry.catalogItem = selection.item;
        s.entry.portionId = selection.portion.id;
        s.entry.portionName = selection.portion.name;
        s.entry.price = QString::number(*price, 'f', 2);
    });
    return true;
}

QCoro::Task<bool> PosCartFlow::openPortionPicker()
{
    const std::optional<CatalogItem> item = state().entry.catalogItem;
    if (state().isReadOnly() || !context_.mayUsePos() || !item) {
        co_return false;
    }
    const QPointer<QObject> self = context_.alive();
    auto picking = context_.interactions().pickPortion(*item, state().entry.portionId);
    const std::optional<QString> portionId = co_await std::move(picking);
    // The entry may have moved on to another item while the sheet was open.
    if (!self || !portionId || !state().entry.catalogItem || state().entry.catalogItem->id != item->id) {
        co_return false;
    }
    co_return selectItemPortion(*portionId);
}

bool PosCartFlow::selectItemPortion(const QString& portionId)
{
    if (!state().entry.catalogItem) {
        return false;
    }
    const CatalogItem& item = *state().entry.catalogItem;
    CatalogItemPortion portion = item.defaultPortion();
    const QList<CatalogItemPortion> active = item.activePortions();
    const auto found = std::find_if(active.cbegin(), active.cend(),
        [&portionId](const CatalogItemPortion& candidate) { return candidate.id == portionId; });
    if (found != active.cend()) {
        portion = *found;
    }
    return setCatalogueSelection(PosCatalogueSelection { item, portion });
}

void PosCartFlow::addItem()
{
    if (state().isReadOnly() || tableHeldElsewhere() || !context_.mayUsePos()) {
        return;
    }
    const PosEntryForm& entry = state().entry;
    const QString name = entry.itemName.trimmed();
    const std::optional<qint64> paise = pricePaise(entry.price);
    if (exceedsLineQuantity(entry.quantity)) {
        context_.interactions().notify(quantityLimitText());
        return;
    }
    // A blank quantity is one; anything else must be a whole number ("1.5" and "abc" are not).
    const std::optional<qint64> quantity
        = entry.quantity.trimmed().isEmpty() ? std::optional<qint64>(1) : wholeNumber(entry.quantity);
    if (name.isEmpty() || !paise || !quantity || *quantity <= 0) {
        context_.interactions().notify(
            posText("pos.error.invalid_item", "Enter a valid item, price and quantity."));
        return;
    }
    const qint64 divisions = wholeNumber(entry.divisions).value_or(1);
    context_.update([&](PosState& s) {
        const std::optional<CatalogItem>& item = s.entry.catalogItem;
        s.cart.append(PosCartItem { .localId = u"line_" + QString::number(s.nextLineId),
            .catalogItemId = item ? std::optional(item->id) : std::nullopt,
            .kitchenId = item ? item->kitchenId : std::nullopt,
            .kitchenName = item ? item->kitchenName : std::nullopt,
            .name = name,
            .portionId = s.entry.portionId,
            .portionName = s.entry.portionName,
            .unitPrice = paiseToRupees(*paise),
            .quantity = *quantity,
            .divisionCount = divisions > 1 ? divisions : 1,
            .seatNumbers = parseSeatNumbers(s.entry.seats) });
        ++s.nextLineId;
        s.entry = PosEntryForm {};
    });
}

const PosCartItem* PosCartFlow::line(const QString& localId) const
{
    const auto found = std::find_if(state().cart.cbegin(), state().cart.cend(),
        [&localId](const PosCartItem& candidate) { return candidate.localId == localId; });
    return found == state().cart.cend() ? nullptr : &*found;
}

void PosCartFlow::replaceLine(const QString& localId, const PosCartItem::Changes& changes)
{
    context_.update([&](PosState& s) {
        for (PosCartItem& candidate : s.cart) {
            if (candidate.localId == localId) {
                candidate = candidate.copyWith(changes);
                return;
            }
        }
    });
}

void PosCartFlow::incrementItem(const QString& localId)
{
    const PosCartItem* found = line(localId);
    if (state().isReadOnly() || tableHeldElsewhere() || !found || !context_.mayUsePos()) {
        return;
    }
    if (found->quantity >= maxLineQuantity) {
        context_.interactions().notify(quantityLimitText());
        return;
    }
    replaceLine(localId, { .quantity = found->quantity + 1 });
}

QCoro::Task<> PosCartFlow::decrementOrRemoveItem(QString localId)
{
    if (state().isReadOnly() || tableHeldElsewhere() || !context_.mayUsePos()) {
        co_return;
    }
    const QPointer<QObject> self = context_.alive();
    if (const PosCartItem* found = line(localId); found && found->isPrepared()) {
        auto asking = confirmPreparedItemMutation(
            *found, found->quantity > 1 ? QStringLiteral("decrease") : QStringLiteral("delete"));
        const bool confirmed = co_await std::move(asking);
        if (!self || !confirmed) {
            co_return;
        }
    } else if (found && found->quantity <= 1 && found->isSentToKitchen()) {
        auto asking = confirmSentLineRemoval(*found);
        const bool confirmed = co_await std::move(asking);
        if (!self || !confirmed) {
            co_return;
        }
    }
    const PosCartItem* current = line(localId);
    if (!current) {
        co_return;
    }
    if (current->quantity > 1) {
        replaceLine(localId, { .quantity = current->quantity - 1 });
    } else {
        context_.update([&localId](PosState& s) {
            s.cart.removeIf(
                [&localId](const PosCartItem& candidate) { return candidate.localId == localId; });
        });
    }
}

void PosCartFlow::updateItemDivision(const QString& localId, qint64 count)
{
    const PosCartItem* found = line(localId);
    if (tableHeldElsewhere() || count <= 0 || !found || !context_.mayUsePos()
        || (found->isPrepared() && !state().confirmedPreparedLineIds.contains(localId))) {
        return;
    }
    replaceLine(localId, { .divisionCount = count });
}

void PosCartFlow::updateItemNotes(const QString& localId, const QString& notes)
{
    const PosCartItem* found = line(localId);
    if (tableHeldElsewhere() || !found || !context_.mayUsePos()
        || (found->isPrepared() && !state().confirmedPreparedLineIds.contains(localId))) {
        return;
    }
    if (notes.trimmed().isEmpty()) {
        replaceLine(localId, { .clearNotes = true });
    } else {
        replaceLine(localId, { .notes = notes });
    }
}

QCoro::Task<> PosCartFlow::toggleItemNotes(QString localId)
{
    if (tableHeldElsewhere() || !context_.mayUsePos()) {
        co_return;
    }
    const QPointer<QObject> self = context_.alive();
    if (const PosCartItem* found = line(localId);
        found && found->isPrepared() && !state().confirmedPreparedLineIds.contains(localId)) {
        auto asking = confirmPreparedItemMutation(*found, QStringLiteral("remarks"));
        const bool confirmed = co_await std::move(asking);
        if (!self || !confirmed) {
            co_return;
        }
        context_.update([&localId](PosState& s) { s.confirmedPreparedLineIds.insert(localId); });
    }
    if (const PosCartItem* current = line(localId)) {
        const bool hasNotes = !current->notes.value_or(QString()).trimmed().isEmpty();
        replaceLine(localId, { .showNotes = hasNotes || !current->showNotes });
    }
}

QCoro::Task<bool> PosCartFlow::confirmSentLineRemoval(PosCartItem line)
{
    auto asking = context_.interactions().confirm(
        PosConfirmation { .title = posText("pos.sent_item.remove_title", "Remove a sent item?"),
            .message = posText("pos.sent_item.remove_message",
                "{item} is on a kitchen ticket. Once you update the KOT, the kitchen sees it voided.",
                { { QStringLiteral("item"), line.displayName() } }),
            .cancel = posText("common.cancel", "Cancel"),
            .accept = posText("common.remove", "Remove") });
    co_return co_await std::move(asking);
}

QCoro::Task<bool> PosCartFlow::confirmPreparedItemMutation(PosCartItem line, QString action)
{
    const std::optional<StoreConfig> config = context_.storeConfig();
    if (!config || !config->enablePreparedItemDeletion) {
        context_.interactions().notify(
            posText("pos.prepared_item.blocked", "Prepared item changes are disabled in settings."));
        co_return false;
    }
    auto asking = context_.interactions().confirm(
        PosConfirmation { .title = posText("pos.prepared_item.warning_title", "Prepared item change"),
            .message = posText("pos.prepared_item.warning_message",
                "This item is already prepared. Continue with this change?",
                { { QStringLiteral("item"), line.displayName() }, { QStringLiteral("action"), action } }),
            .cancel = posText("common.cancel", "Cancel"),
            .accept = posText("common.continue", "Continue") });
    co_return co_await std::move(asking);
}

} // namespace dovrenta
