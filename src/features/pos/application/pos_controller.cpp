#include "features/pos/application/pos_controller.h"

#include "core/api/app_api_exception.h"
#include "core/utils/clock.h"
#include "core/utils/detached.h"
#include "core/utils/money_format.h"
#include "features/auth/application/auth_controller.h"
#include "features/payments/application/payment_amount.h"
#include "features/payments/data/payment_settings_repository.h"
#include "features/pos/application/pos_cart_rules.h"
#include "features/pos/application/pos_draft_rules.h"
#include "features/pos/application/pos_table_lock_controller.h"
#include "features/pos/data/pos_draft_repository.h"
#include "features/pos/data/pos_repository.h"
#include "features/printing/application/receipt_print_service.h"

#include <QPointer>
#include <QRegularExpression>

namespace dovrenta {

namespace {

PosText text(const char* key, const char* english, QHash<QString, QString> arguments = {})
{
    return PosText { QString::fromLatin1(key), QString::fromUtf8(english), std::move(arguments) };
}

PosText fixedText(QString english)
{
    return PosText { QString(), std::move(english), {} };
}

PosText tableTakenText(const std::optional<PosTableLock>& lock, const char* whenUnknown)
{
    return fixedText(lock ? u"This table is being taken by " + lock->displayOwner() + u'.'
                          : QString::fromUtf8(whenUnknown));
}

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
    return text("pos.error.quantity_limit", "Quantity can be at most {max}.",
        { { QStringLiteral("max"), QString::number(maxLineQuantity) } });
}

// A price as typed, in whole paise: none unless it is an amount above 0.
std::optional<qint64> pricePaise(const QString& text)
{
    const std::optional<qint64> paise = parsePaise(text);
    return paise && *paise > 0 ? paise : std::nullopt;
}

double roundedRupees(double amount)
{
    return paiseToRupees(toPaise(amount));
}

// The record the payment collection sheet takes for a bill: its balance due as the amount.
DeliveryOrder collectionOrder(const PosBill& bill)
{
    DeliveryOrder order;
    order.id = bill.id;
    order.orderNumber = bill.billNumber;
    if (bill.order) {
        order.customerName = bill.order->customerName.value_or(QString());
        order.customerPhone = bill.order->customerPhone.value_or(QString());
        order.deliveryAddress = bill.order->deliveryAddress.value_or(QString());
        for (const PosCartItem& line : bill.order->items) {
            order.items.append(OrderLineItem { .catalogItemId = line.catalogItemId.value_or(QString()),
                .name = line.name,
                .portionId = line.portionId,
                .portionName = line.portionName,
                .unitPrice = line.unitPrice,
                .quantity = line.quantity,
                .divisionCount = line.divisionCount });
        }
    }
    order.orderAmount = roundedRupees(bill.balanceDue);
    order.orderSource = OrderSource::otherPlatform;
    order.status = OrderStatus::newOrder;
    order.fulfillmentType = OrderFulfillmentType::delivery;
    return order;
}

} // namespace

QString PosText::fill(const QString& pattern) const
{
    QString filled = pattern;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it) {
        filled.replace(u'{' + it.key() + u'}', it.value());
    }
    return filled;
}

PosController::PosController(
    ProviderContainer& container, PosInteractions& interactions, Services services, QObject* parent)
    : QObject(parent)
    , container_(container)
    , interactions_(interactions)
    , services_(std::move(services))
{ }

PosController::~PosController()
{
    // The lock controller lives for the whole run, so the release can outlive this screen.
    auto releasing = locks().release();
    detached(std::move(releasing), "Giving back the POS table");
}

template <class F> void PosController::update(F&& change)
{
    change(state_);
    Q_EMIT stateChanged();
}

void PosController::setBusy(bool busy)
{
    update([busy](PosState& s) {
        s.busy = busy;
        s.sending = s.sending && busy;
    });
}

QScopeGuard<std::function<void()>> PosController::busyUntilEnd()
{
    setBusy(true);
    return QScopeGuard<std::function<void()>>([self = QPointer<PosController>(this)] {
        if (self) {
            self->setBusy(false);
        }
    });
}

std::optional<AppUser> PosController::user() const
{
    return container_.read(authControllerProvider);
}

bool PosController::may(std::initializer_list<const char*> anyOf) const
{
    const std::optional<AppUser> signedIn = user();
    if (!signedIn || !signedIn->hasPermission(QStringLiteral("pos.access"))) {
        return false;
    }
    for (const char* key : anyOf) {
        if (signedIn->hasPermission(QString::fromLatin1(key))) {
            return true;
        }
    }
    return anyOf.size() == 0;
}

bool PosController::mayUsePos() const
{
    return may({});
}

PosTableLockController& PosController::locks() const
{
    return container_.read(posTableLockControllerProvider.notifier());
}

PosTableLockState PosController::lockState() const
{
    return container_.read(posTableLockControllerProvider);
}

bool PosController::tableHeldElsewhere() const
{
    return state_.table && lockState().isLockedByOther(state_.table->id);
}

std::shared_ptr<PosRepository> PosController::repository() const
{
    return container_.read(posRepositoryProvider);
}

std::optional<StoreConfig> PosController::storeConfig() const
{
    const AsyncValue<StoreConfig> config = container_.read(storeConfigProvider);
    return config.hasValue() ? std::optional(config.value()) : std::nullopt;
}

void PosController::releaseTable(std::optional<QString> tableId)
{
    auto releasing = locks().release(std::move(tableId));
    detached(std::move(releasing), "Giving back a POS table");
}

void PosController::clearReadonlyBill()
{
    state_.readonlyBill.reset();
    state_.readonlyBillItems.clear();
}

void PosController::clearOneTimeLocation()
{
    state_.oneTime = {};
}

// ---- Route and start-up data ----

QCoro::Task<> PosController::setRoute(PosRouteArguments arguments)
{
    if (arguments.editOrderId != route_.editOrderId) {
        editOrderHydrated_ = false;
    }
    route_ = std::move(arguments);
    auto hydrating = hydrateEditOrder();
    co_await std::move(hydrating);
}

void PosController::applySharedLocation(std::optional<SharedMapLocation> location)
{
    if (!location || !mayUsePos()) {
        return;
    }
    update([&location](PosState& s) {
        const bool placed = location->latitude && location->longitude;
        s.orderType = PosOrderType::delivery;
        s.usesOneTimeLocation = true;
        s.savedLocation.reset();
        s.oneTime = PosDeliveryPoint {
            .address = placed ? QStringLiteral("Shared WhatsApp location")
                              : location->mapLink.value_or(location->rawText),
            .mapLink = location->mapLink,
            .latitude = location->latitude,
            .longitude = location->longitude,
        };
        s.sharedLocation = std::move(location);
        s.orderSource = OrderSource::whatsapp;
    });
}

void PosController::hydrateDefaults(const PosBootstrap& bootstrap)
{
    const DiningArea* fresh = nullptr;
    for (const DiningArea& area : bootstrap.areas) {
        fresh = !fresh && state_.area && area.id == state_.area->id ? &area : fresh;
    }
    std::optional<DiningTable> table;
    for (const DiningTable& candidate : fresh ? fresh->tables : QList<DiningTable>()) {
        if (!table && state_.table && candidate.id == state_.table->id) {
            table = candidate;
        }
    }
    if ((fresh ? std::optional(*fresh) : std::nullopt) == state_.area && table == state_.table) {
        return;
    }
    update([&](PosState& s) {
        s.area = fresh ? std::optional(*fresh) : std::nullopt;
        s.table = std::move(table);
    });
}

QCoro::Task<> PosController::hydrateEditOrder()
{
    const QString id = route_.editOrderId.trimmed();
    if (editOrderHydrated_ || id.isEmpty() || !mayUsePos()) {
        co_return;
    }
    QPointer<PosController> self(this);
    editOrderHydrated_ = true;
    const auto ready = busyUntilEnd();
    try {
        auto loading = repository()->orderDetails(id);
        const PosOrder order = co_await std::move(loading);
        if (!self) {
            co_return;
        }
        auto taking = takeOrderTable(order);
        auto [area, table] = co_await std::move(taking);
        if (!self) {
            co_return;
        }
        applyEditedOrder(order, std::move(area), std::move(table));
        auto refreshing = refreshTableBills(state_.table);
        detached(std::move(refreshing), "Loading the table's bills");
    } catch (const AppApiException&) {
        // Reported by the HTTP client; nothing was loaded.
    }
}

QCoro::Task<std::pair<std::optional<DiningArea>, std::optional<DiningTable>>> PosController::takeOrderTable(
    PosOrder order)
{
    const QString tableId = order.diningTableId.value_or(QString());
    if (posOrderTypeFromWire(order.orderType) != PosOrderType::eatIn || tableId.isEmpty()) {
        co_return {};
    }
    QPointer<PosController> self(this);
    auto reading = container_.future(posBootstrapProvider);
    const PosBootstrap bootstrap = co_await std::move(reading);
    if (!self) {
        co_return {};
    }
    for (const DiningArea& area : bootstrap.areas) {
        for (const DiningTable& table : area.tables) {
            if (table.id != tableId) {
                continue;
            }
            auto acquiring = locks().acquire(tableId);
            const bool held = co_await std::move(acquiring);
            if (!self) {
                co_return {};
            }
            if (!held) {
                interactions_.notify(
                    tableTakenText(lockState().lockFor(tableId), "This table is locked on another device."));
                co_return {};
            }
            co_return std::pair(std::optional(area), std::optional(table));
        }
    }
    co_return {};
}

void PosController::applyEditedOrder(
    const PosOrder& order, std::optional<DiningArea> area, std::optional<DiningTable> table)
{
    const std::optional<QString> previousTable
        = state_.table ? std::optional(state_.table->id) : std::nullopt;
    if (previousTable && (!table || table->id != *previousTable)) {
        releaseTable(previousTable);
    }
    update([&order, &area, &table](PosState& s) {
        const PosOrderType type = posOrderTypeFromWire(order.orderType);
        s.editingOrder = order;
        s.currentOrder = order;
        s.createdOrder.reset();
        s.area = std::move(area);
        s.table = std::move(table);
        s.tableBills.clear();
        s.currentBill.reset();
        s.readonlyBill.reset();
        s.readonlyBillItems.clear();
        s.activeDraft.reset();
        s.orderType = type;
        s.customer.reset();
        if (order.customerName) {
            s.customer = Customer { .id = order.customerId.value_or(QString()),
                .name = *order.customerName,
                .mobileNumber = order.customerPhone.value_or(QString()) };
        }
        s.savedLocation.reset();
        if (order.customerLocationId && order.deliveryAddress) {
            s.savedLocation = CustomerLocation { .id = *order.customerLocationId,
                .customerId = order.customerId.value_or(QString()),
                .label = QStringLiteral("Selected location"),
                .address = *order.deliveryAddress,
                .isDefault = true,
                .googleMapsLink = order.googleMapsLink,
                .latitude = order.latitude,
                .longitude = order.longitude };
        }
        s.usesOneTimeLocation = type == PosOrderType::delivery;
        s.oneTime = PosDeliveryPoint { order.deliveryAddress, order.googleMapsLink, order.latitude,
            order.longitude };
        s.notes = order.notes.value_or(QString());
        s.orderSource = orderSourceFromApi(order.orderSource);
        s.cart = withLocalLineIds(order.items);
        s.sentCart = s.cart;
        s.nextLineId = nextLineIdAfter(s.cart);
        s.busy = false;
    });
}

// ---- Order setup ----

void PosController::setOrderType(PosOrderType type)
{
    if (!mayUsePos() || state_.isReadOnly() || state_.busy
        || (type != PosOrderType::eatIn && !state_.customer)) {
        return;
    }
    if (state_.orderType == PosOrderType::eatIn && type != PosOrderType::eatIn && state_.table) {
        releaseTable(state_.table->id);
    }
    update([this, type](PosState& s) {
        s.orderType = type;
        if (type != PosOrderType::delivery) {
            s.savedLocation.reset();
            s.usesOneTimeLocation = false;
            s.sharedLocation.reset();
            clearOneTimeLocation();
        } else if (!s.savedLocation && !s.usesOneTimeLocation && s.customer) {
            s.savedLocation = s.customer->defaultLocation();
        }
    });
}

void PosController::setOrderSource(OrderSource source)
{
    update([source](PosState& s) { s.orderSource = source; });
}

void PosController::setNotes(const QString& notes)
{
    update([&notes](PosState& s) { s.notes = notes; });
}

QCoro::Task<> PosController::openAreaPicker(QList<DiningArea> areas)
{
    if (state_.isReadOnly() || state_.busy || !mayUsePos()) {
        co_return;
    }
    QPointer<PosController> self(this);
    const std::optional<QString> selected = state_.area ? std::optional(state_.area->id) : std::nullopt;
    auto picking = interactions_.pickArea(PosAreaPick { areas, selected });
    const std::optional<DiningArea> area = co_await std::move(picking);
    if (!self || !area) {
        co_return;
    }
    selectArea(*area);
    if (!area->tables.isEmpty()) {
        auto tables = openTablePicker(areas, area->id);
        co_await std::move(tables);
    }
}

void PosController::selectArea(const DiningArea& area)
{
    // A running operation (a send) keeps the table it started with.
    if (state_.busy || !mayUsePos()) {
        return;
    }
    const std::optional<QString> previousTable
        = state_.table ? std::optional(state_.table->id) : std::nullopt;
    update([this, &area](PosState& s) {
        s.area = area;
        s.table.reset();
        s.tableBills.clear();
        s.currentOrder.reset();
        s.currentBill.reset();
        clearReadonlyBill();
    });
    if (previousTable) {
        releaseTable(previousTable);
    }
}

QCoro::Task<> PosController::openTablePicker(QList<DiningArea> areas, std::optional<QString> initialAreaId)
{
    QList<DiningTable> tables;
    for (const DiningArea& area : areas) {
        tables.append(area.tables);
    }
    if (state_.isReadOnly() || state_.busy || tables.isEmpty() || !mayUsePos()) {
        co_return;
    }
    QPointer<PosController> self(this);
    const PosTableLockState lockNow = lockState();
    auto picking = interactions_.pickTable(PosTablePick { .areas = areas,
        .initialAreaId = initialAreaId,
        .selectedTableId = state_.table ? std::optional(state_.table->id) : std::nullopt,
        .editedOrderTableId = state_.editingOrder ? state_.editingOrder->diningTableId : std::nullopt,
        .locks = lockNow.locks,
        .lockSessionId = lockNow.sessionId });
    const PosTableChoice choice = co_await std::move(picking);
    if (!self) {
        co_return;
    }
    if (choice.changeArea) {
        auto changing = openAreaPicker(areas);
        co_await std::move(changing);
        co_return;
    }
    if (!choice.table) {
        co_return;
    }
    std::optional<DiningArea> area;
    for (const DiningArea& candidate : areas) {
        area = !area && candidate.id == choice.table->diningAreaId ? std::optional(candidate) : area;
    }
    area = area ? area : state_.area;
    if (!area && !areas.isEmpty()) {
        area = areas.first();
    }
    auto selecting = selectTable(*choice.table, area.value_or(DiningArea {}));
    co_await std::move(selecting);
}

QCoro::Task<> PosController::selectTable(DiningTable table, DiningArea area)
{
    if (state_.busy || !mayUsePos()) {
        co_return;
    }
    QPointer<PosController> self(this);
    const std::optional<QString> previous = state_.table ? std::optional(state_.table->id) : std::nullopt;
    if (state_.orderType == PosOrderType::eatIn) {
        auto acquiring = locks().acquire(table.id);
        const bool held = co_await std::move(acquiring);
        if (!self) {
            co_return;
        }
        if (!held) {
            interactions_.notify(
                tableTakenText(lockState().lockFor(table.id), "This table is locked on another device."));
            co_return;
        }
        if (previous && *previous != table.id) {
            releaseTable(previous);
        }
    }
    update([this, &table, &area](PosState& s) {
        s.area = std::move(area);
        s.table = table;
        s.currentOrder.reset();
        s.currentBill.reset();
        clearReadonlyBill();
    });
    auto refreshing = refreshTableBills(table);
    detached(std::move(refreshing), "Loading the table's bills");
}

QCoro::Task<> PosController::openCustomerPicker()
{
    if (state_.isReadOnly() || !mayUsePos()) {
        co_return;
    }
    QPointer<PosController> self(this);
    auto picking
        = interactions_.pickCustomer(state_.customer ? std::optional(state_.customer->id) : std::nullopt);
    const PosCustomerChoice choice = co_await std::move(picking);
    if (!self) {
        co_return;
    }
    if (choice.addNew) {
        auto adding = openAddCustomerSheet();
        co_await std::move(adding);
    } else if (choice.customer) {
        selectCustomer(choice.customer);
    }
}

QCoro::Task<> PosController::openAddCustomerSheet()
{
    if (state_.isReadOnly() || !mayUsePos()) {
        co_return;
    }
    QPointer<PosController> self(this);
    auto adding = interactions_.addCustomer();
    const std::optional<Customer> customer = co_await std::move(adding);
    if (self && customer) {
        selectCustomer(customer);
    }
}

void PosController::selectCustomer(std::optional<Customer> customer)
{
    if (!mayUsePos() || state_.isReadOnly()) {
        return;
    }
    update([&customer](PosState& s) {
        s.customer = customer;
        if (!customer && s.orderType != PosOrderType::eatIn) {
            s.orderType.reset();
        }
        if (s.orderType == PosOrderType::delivery && customer && !s.usesOneTimeLocation) {
            s.savedLocation = customer->defaultLocation();
        } else {
            s.savedLocation.reset();
        }
    });
    if (customer && services_.customerLocations) {
        auto refreshing = services_.customerLocations->refreshLocations(customer->id);
        detached(std::move(refreshing), "Refreshing the customer's locations");
    }
}

void PosController::useSavedLocation(const CustomerLocation& location)
{
    update([this, &location](PosState& s) {
        s.savedLocation = location;
        s.usesOneTimeLocation = false;
        s.sharedLocation.reset();
        clearOneTimeLocation();
    });
}

QCoro::Task<> PosController::openDeliveryLocationSheet(QList<CustomerLocation> locations)
{
    if (state_.isReadOnly() || !state_.customer || !mayUsePos()) {
        co_return;
    }
    QPointer<PosController> self(this);
    const bool oneTime = state_.usesOneTimeLocation;
    const std::optional<CustomerLocation>& saved = state_.savedLocation;
    const PosDeliveryPoint start = oneTime || !saved
        ? state_.oneTime
        : PosDeliveryPoint { saved->address, saved->googleMapsLink, saved->latitude, saved->longitude };
    auto picking = interactions_.pickDeliveryLocation(PosLocationPick { .locations = locations,
        .selectedLocationId = !oneTime && saved ? std::optional(saved->id) : std::nullopt,
        .usesOneTimeLocation = oneTime,
        .start = start,
        .sharedLocation = state_.sharedLocation });
    const std::optional<PosLocationChoice> choice = co_await std::move(picking);
    if (!self || !choice) {
        co_return;
    }
    if (choice->saved) {
        useSavedLocation(*choice->saved);
        co_return;
    }
    if (choice->saveForCustomer && state_.customer && services_.customerLocations) {
        const QString label = choice->label && !choice->label->trimmed().isEmpty()
            ? *choice->label
            : QStringLiteral("New location");
        auto saving
            = services_.customerLocations->saveLocation(CustomerLocation { .customerId = state_.customer->id,
                .label = label,
                .address = choice->point.address.value_or(QString()),
                .isDefault = false,
                .googleMapsLink = choice->point.mapLink,
                .latitude = choice->point.latitude,
                .longitude = choice->point.longitude });
        const std::optional<CustomerLocation> stored = co_await std::move(saving);
        if (self && stored) {
            useSavedLocation(*stored);
        }
        co_return;
    }
    update([&choice](PosState& s) {
        s.savedLocation.reset();
        s.usesOneTimeLocation = true;
        s.oneTime = choice->point;
        s.sharedLocation.reset();
    });
}

// ---- The cart ----

void PosController::setEntry(const PosEntryForm& entry)
{
    update([&entry](PosState& s) { s.entry = entry; });
}

QCoro::Task<> PosController::openItemPicker()
{
    if (state_.isReadOnly() || !mayUsePos()) {
        co_return;
    }
    QPointer<PosController> self(this);
    auto picking = interactions_.pickItem();
    const std::optional<PosCatalogueSelection> selection = co_await std::move(picking);
    if (self && selection) {
        update([&selection](PosState& s) { s.entry.itemName = selection->item.name; });
        setCatalogueSelection(*selection);
    }
}

void PosController::setCatalogueSelection(const PosCatalogueSelection& selection)
{
    update([&selection](PosState& s) {
        s.entry.catalogItem = selection.item;
        s.entry.portionId = selection.portion.id;
        s.entry.portionName = selection.portion.name;
        s.entry.price = QString::number(selection.portion.price, 'f', 2);
    });
}

QCoro::Task<bool> PosController::openPortionPicker()
{
    const std::optional<CatalogItem> item = state_.entry.catalogItem;
    if (state_.isReadOnly() || !mayUsePos() || !item) {
        co_return false;
    }
    QPointer<PosController> self(this);
    auto picking = interactions_.pickPortion(*item, state_.entry.portionId);
    const std::optional<QString> portionId = co_await std::move(picking);
    // The entry may have moved on to another item while the sheet was open.
    if (!self || !portionId || !self->state_.entry.catalogItem
        || self->state_.entry.catalogItem->id != item->id) {
        co_return false;
    }
    selectItemPortion(*portionId);
    co_return true;
}

void PosController::selectItemPortion(const QString& portionId)
{
    if (!state_.entry.catalogItem) {
        return;
    }
    const CatalogItem& item = *state_.entry.catalogItem;
    CatalogItemPortion portion = item.defaultPortion();
    const QList<CatalogItemPortion> active = item.activePortions();
    const auto found = std::find_if(active.cbegin(), active.cend(),
        [&portionId](const CatalogItemPortion& candidate) { return candidate.id == portionId; });
    if (found != active.cend()) {
        portion = *found;
    }
    setCatalogueSelection(PosCatalogueSelection { item, portion });
}

void PosController::addItem()
{
    if (state_.isReadOnly() || tableHeldElsewhere() || !mayUsePos()) {
        return;
    }
    const PosEntryForm& entry = state_.entry;
    const QString name = entry.itemName.trimmed();
    const std::optional<qint64> paise = pricePaise(entry.price);
    if (exceedsLineQuantity(entry.quantity)) {
        interactions_.notify(quantityLimitText());
        return;
    }
    const qint64 quantity = wholeNumber(entry.quantity).value_or(1);
    if (name.isEmpty() || !paise || quantity <= 0) {
        interactions_.notify(text("pos.error.invalid_item", "Enter a valid item, price and quantity."));
        return;
    }
    const qint64 divisions = wholeNumber(entry.divisions).value_or(1);
    update([&](PosState& s) {
        const std::optional<CatalogItem>& item = s.entry.catalogItem;
        s.cart.append(PosCartItem { .localId = u"line_" + QString::number(s.nextLineId),
            .catalogItemId = item ? std::optional(item->id) : std::nullopt,
            .kitchenId = item ? item->kitchenId : std::nullopt,
            .kitchenName = item ? item->kitchenName : std::nullopt,
            .name = name,
            .portionId = s.entry.portionId,
            .portionName = s.entry.portionName,
            .unitPrice = paiseToRupees(*paise),
            .quantity = quantity,
            .divisionCount = divisions > 1 ? divisions : 1,
            .seatNumbers = parseSeatNumbers(s.entry.seats) });
        ++s.nextLineId;
        s.entry = PosEntryForm {};
    });
}

const PosCartItem* PosController::line(const QString& localId) const
{
    const auto found = std::find_if(state_.cart.cbegin(), state_.cart.cend(),
        [&localId](const PosCartItem& candidate) { return candidate.localId == localId; });
    return found == state_.cart.cend() ? nullptr : &*found;
}

void PosController::replaceLine(const QString& localId, const PosCartItem::Changes& changes)
{
    update([&](PosState& s) {
        for (PosCartItem& candidate : s.cart) {
            if (candidate.localId == localId) {
                candidate = candidate.copyWith(changes);
                return;
            }
        }
    });
}

void PosController::incrementItem(const QString& localId)
{
    const PosCartItem* found = line(localId);
    if (state_.isReadOnly() || tableHeldElsewhere() || !found || !mayUsePos()) {
        return;
    }
    if (found->quantity >= maxLineQuantity) {
        interactions_.notify(quantityLimitText());
        return;
    }
    replaceLine(localId, { .quantity = found->quantity + 1 });
}

QCoro::Task<> PosController::decrementOrRemoveItem(QString localId)
{
    if (state_.isReadOnly() || tableHeldElsewhere() || !mayUsePos()) {
        co_return;
    }
    QPointer<PosController> self(this);
    if (const PosCartItem* found = line(localId); found && found->isPrepared()) {
        auto asking = confirmPreparedItemMutation(
            *found, found->quantity > 1 ? QStringLiteral("decrease") : QStringLiteral("delete"));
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
        update([&localId](PosState& s) {
            s.cart.removeIf(
                [&localId](const PosCartItem& candidate) { return candidate.localId == localId; });
        });
    }
}

void PosController::updateItemDivision(const QString& localId, qint64 count)
{
    const PosCartItem* found = line(localId);
    if (tableHeldElsewhere() || count <= 0 || !found || !mayUsePos()
        || (found->isPrepared() && !state_.confirmedPreparedLineIds.contains(localId))) {
        return;
    }
    replaceLine(localId, { .divisionCount = count });
}

void PosController::updateItemNotes(const QString& localId, const QString& notes)
{
    const PosCartItem* found = line(localId);
    if (tableHeldElsewhere() || !found || !mayUsePos()
        || (found->isPrepared() && !state_.confirmedPreparedLineIds.contains(localId))) {
        return;
    }
    if (notes.trimmed().isEmpty()) {
        replaceLine(localId, { .clearNotes = true });
    } else {
        replaceLine(localId, { .notes = notes });
    }
}

QCoro::Task<> PosController::toggleItemNotes(QString localId)
{
    if (tableHeldElsewhere() || !mayUsePos()) {
        co_return;
    }
    QPointer<PosController> self(this);
    if (const PosCartItem* found = line(localId);
        found && found->isPrepared() && !state_.confirmedPreparedLineIds.contains(localId)) {
        auto asking = confirmPreparedItemMutation(*found, QStringLiteral("remarks"));
        const bool confirmed = co_await std::move(asking);
        if (!self || !confirmed) {
            co_return;
        }
        update([&localId](PosState& s) { s.confirmedPreparedLineIds.insert(localId); });
    }
    if (const PosCartItem* current = line(localId)) {
        const bool hasNotes = !current->notes.value_or(QString()).trimmed().isEmpty();
        replaceLine(localId, { .showNotes = hasNotes || !current->showNotes });
    }
}

QCoro::Task<bool> PosController::confirmPreparedItemMutation(PosCartItem line, QString action)
{
    const std::optional<StoreConfig> config = storeConfig();
    if (!config || !config->enablePreparedItemDeletion) {
        interactions_.notify(
            text("pos.prepared_item.blocked", "Prepared item changes are disabled in settings."));
        co_return false;
    }
    auto asking = interactions_.confirm(
        PosConfirmation { .title = text("pos.prepared_item.warning_title", "Prepared item change"),
            .message = text("pos.prepared_item.warning_message",
                "This item is already prepared. Continue with this change?",
                { { QStringLiteral("item"), line.displayName() }, { QStringLiteral("action"), action } }),
            .cancel = text("common.cancel", "Cancel"),
            .accept = text("common.continue", "Continue") });
    co_return co_await std::move(asking);
}

// ---- Send KOT ----

std::optional<PosOrderRequest> PosController::orderRequest() const
{
    const PosState& s = state_;
    if (!s.orderType) {
        interactions_.notify(
            text("pos.error.order_mode_required", "Select an order mode before sending KOT."));
        return std::nullopt;
    }
    const PosOrderType type = *s.orderType;
    if (type == PosOrderType::eatIn && (!s.table || s.table->id.isEmpty())) {
        interactions_.notify(text("pos.error.table_required", "Select a table before sending KOT."));
        return std::nullopt;
    }
    if (type != PosOrderType::eatIn && !s.customer) {
        interactions_.notify(
            text("pos.error.customer_required", "Select a customer for takeaway or delivery."));
        return std::nullopt;
    }
    PosOrderRequest request { .orderType = type, .items = s.cart };
    if (type == PosOrderType::delivery) {
        const std::optional<QString> address = s.usesOneTimeLocation ? s.oneTime.address
            : s.savedLocation                                        ? std::optional(s.savedLocation->address)
                                                                     : std::nullopt;
        if (!address || address->trimmed().isEmpty()) {
            interactions_.notify(
                text("pos.error.delivery_location_required", "Add a delivery location before sending KOT."));
            return std::nullopt;
        }
        request.deliveryAddress = address;
        if (s.usesOneTimeLocation) {
            request.googleMapsLink = s.oneTime.mapLink;
            request.latitude = s.oneTime.latitude;
            request.longitude = s.oneTime.longitude;
        } else {
            request.customerLocationId = s.savedLocation->id;
            request.googleMapsLink = s.savedLocation->googleMapsLink;
            request.latitude = s.savedLocation->latitude;
            request.longitude = s.savedLocation->longitude;
        }
    }
    if (type == PosOrderType::eatIn) {
        request.diningAreaId = s.area ? s.area->id : QString();
        request.diningTableId = s.table->id;
        request.seatCount = s.table->seatCount;
        request.lockSessionId = lockState().sessionId;
    }
    if (s.customer) {
        request.customerId = s.customer->id;
        request.customerName = s.customer->name;
        request.customerPhone = s.customer->mobileNumber;
        request.orderSource = orderSourceWireValue(s.orderSource);
    }
    if (!s.notes.trimmed().isEmpty()) {
        request.notes = s.notes.trimmed();
    }
    return request;
}

QCoro::Task<bool> PosController::holdsTableForSending(QString tableId)
{
    QPointer<PosController> self(this);
    auto checking = locks().ensureOwned(tableId);
    const PosTableHold hold = co_await std::move(checking);
    if (!self) {
        co_return false;
    }
    if (hold == PosTableHold::held) {
        co_return true;
    }
    const PosTableLockState now = lockState();
    const std::optional<PosTableLock> lock = now.lockFor(tableId);
    if (hold == PosTableHold::unreachable || (lock && lock->sessionId == now.sessionId)) {
        interactions_.notify(text("pos.error.kot_not_sent_unreachable",
            "The service cannot be reached. The KOT was not sent; the cart is kept."));
    } else {
        interactions_.notify(
            tableTakenText(lock, "Could not lock this table. Please refresh and try again."));
    }
    co_return false;
}

std::optional<QString> PosController::orderToUpdate(const PosOrderRequest& request) const
{
    if (state_.editingOrder) {
        return state_.editingOrder->id;
    }
    const std::optional<PosCreatedOrder>& created = state_.createdOrder;
    if (created && created->orderType == request.orderType && created->tableId == request.diningTableId) {
        return created->id;
    }
    return std::nullopt;
}

QCoro::Task<> PosController::saveOrder()
{
    if (state_.cart.isEmpty() || state_.isReadOnly() || state_.busy || !mayUsePos()) {
        co_return;
    }
    QPointer<PosController> self(this);
    // The order goes out as it is set up at the press: what changes while it waits does not redirect it.
    std::optional<PosOrderRequest> request = orderRequest();
    if (!request) {
        co_return;
    }
    // However the send ends, the screen is usable again (while it lives).
    const auto ready = busyUntilEnd();
    update([](PosState& s) { s.sending = true; });
    const std::optional<QString> tableId = request->diningTableId;
    if (tableId) {
        auto checking = holdsTableForSending(*tableId);
        if (!co_await std::move(checking)) {
            co_return;
        }
    }
    const std::optional<PosOrder> editing = state_.editingOrder;
    const std::optional<QString> updating = orderToUpdate(*request);
    const PosOrderType orderType = request->orderType;
    const QList<PosCartItem> lines = request->items;
    try {
        const auto repo = repository();
        auto sending = updating ? repo->updateOrder(*updating, std::move(*request))
                                : repo->createOrder(std::move(*request));
        const PosOrder order = co_await std::move(sending);
        if (!self) {
            co_return;
        }
        if (!editing) {
            update([&order, orderType, &tableId](PosState& s) {
                s.createdOrder = PosCreatedOrder { order.id, orderType, tableId };
            });
        }
        if (const std::optional<PosDraft> draft = state_.activeDraft) {
            auto deleting
                = container_.read(posDraftRepositoryProvider)
                      ->deleteDraft(draft->id, tableId ? std::optional(lockState().sessionId) : std::nullopt);
            co_await std::move(deleting);
            if (!self) {
                co_return;
            }
        }
        update([&order, &lines](PosState& s) {
            s.currentOrder = order;
            s.sentCart = lines;
            s.currentBill.reset();
            s.activeDraft.reset();
        });
        container_.invalidate(posBootstrapProvider);
        if (tableId) {
            auto releasing = locks().release(tableId);
            co_await std::move(releasing);
        }
        if (!self) {
            co_return;
        }
        if (editing) {
            if (!route_.editBillId.isEmpty()) {
                container_.invalidate(posBillProvider(route_.editBillId));
            }
            interactions_.navigate(PosNavigation {
                route_.editBillId.isEmpty() ? std::nullopt : std::optional(route_.editBillId) });
            co_return;
        }
        auto billing = billCreatedOrder(order);
        co_await std::move(billing);
    } catch (const AppApiException&) {
        // Reported by the HTTP client; the cart, table and draft stay for another send.
    }
}

bool PosController::hasUnsentCart() const
{
    const PosState& s = state_;
    if (s.cart.isEmpty() || s.isReadOnly() || s.cart == s.sentCart) {
        return false;
    }
    return !s.activeDraft || s.activeDraft->items != s.cart;
}

QCoro::Task<bool> PosController::mayLeave()
{
    if (!hasUnsentCart() || !mayUsePos()) {
        co_return true;
    }
    QPointer<PosController> self(this);
    auto asking = interactions_.askLeave();
    const std::optional<PosLeaveChoice> choice = co_await std::move(asking);
    if (!self || !choice) {
        co_return false;
    }
    if (*choice == PosLeaveChoice::discard) {
        co_return true;
    }
    if (*choice == PosLeaveChoice::send) {
        auto sending = saveOrder();
        co_await std::move(sending);
    } else {
        auto saving = saveDraft();
        co_await std::move(saving);
    }
    co_return self && !hasUnsentCart();
}

QCoro::Task<> PosController::billCreatedOrder(PosOrder order)
{
    if (!may({ "pos.create_bill" })) {
        interactions_.notify(text("pos.error.no_bill_permission", "You do not have permission to bill."));
        setBusy(false);
        co_return;
    }
    QPointer<PosController> self(this);
    auto billing = repository()->billOrder(std::move(order));
    const PosBill bill = co_await std::move(billing);
    if (!self) {
        co_return;
    }
    update([&bill](PosState& s) {
        s.currentBill = bill;
        s.readonlyBill = bill;
        s.readonlyBillItems = s.cart;
        s.tableBills.removeIf([&bill](const PosBill& other) { return other.id == bill.id; });
        s.tableBills.prepend(bill);
    });
    container_.invalidate(posBillProvider(bill.id));
    container_.invalidate(posDailyReportProvider);
    if (state_.table) {
        auto refreshing = refreshTableBills(state_.table);
        co_await std::move(refreshing);
    }
    if (!self) {
        co_return;
    }
    interactions_.notify(
        text("pos.bill.created", "Bill {bill} created", { { QStringLiteral("bill"), bill.billNumber } }));
    setBusy(false);
}

// ---- Drafts ----

bool PosController::hasDraftableContent() const
{
    return !state_.isReadOnly() && !state_.cart.isEmpty() && state_.orderType.has_value();
}

QCoro::Task<> PosController::saveDraft()
{
    if (!hasDraftableContent() || !mayUsePos()) {
        co_return;
    }
    QPointer<PosController> self(this);
    // The draft is the cart as it was when the save began.
    const PosState saved = state_;
    QString label = draftDefaultLabel(saved, Clock::current().now().toLocalTime().time());
    if (!saved.customer && !saved.table) {
        auto asking = interactions_.askDraftLabel(label);
        const std::optional<QString> typed = co_await std::move(asking);
        if (!self || !typed || typed->trimmed().isEmpty()) {
            co_return;
        }
        label = typed->trimmed();
    }
    const PosDraft draft = draftFromState(saved, label, user(), Clock::current().now().toLocalTime());
    const std::optional<QString> lockSession
        = draft.orderType == PosOrderType::eatIn ? std::optional(lockState().sessionId) : std::nullopt;
    try {
        auto saving = container_.read(posDraftRepositoryProvider)->upsertDraft(draft, lockSession);
        co_await std::move(saving);
    } catch (const AppApiException&) {
        // Refused before anything was written (the demo restaurant): nothing to say.
        co_return;
    }
    if (!self) {
        co_return;
    }
    update([&draft](PosState& s) { s.activeDraft = draft; });
    interactions_.notify(
        text("pos.drafts.saved", "Draft saved: {label}", { { QStringLiteral("label"), draft.label } }));
}

QCoro::Task<> PosController::openDrafts()
{
    if (!mayUsePos()) {
        co_return;
    }
    QPointer<PosController> self(this);
    auto picking = interactions_.pickDraft();
    const std::optional<PosDraft> draft = co_await std::move(picking);
    if (!self || !draft) {
        co_return;
    }
    auto restoring = restoreDraft(*draft);
    co_await std::move(restoring);
}

QCoro::Task<> PosController::restoreDraft(PosDraft draft)
{
    if (state_.isReadOnly() || !mayUsePos()) {
        co_return;
    }
    QPointer<PosController> self(this);
    const AsyncValue<PosBootstrap> bootstrap = container_.read(posBootstrapProvider);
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
        auto acquiring = locks().acquire(table->id);
        const bool held = co_await std::move(acquiring);
        if (!self) {
            co_return;
        }
        if (!held) {
            const std::optional<PosTableLock> lock = lockState().lockFor(table->id);
            interactions_.notify(lock ? text("pos.table.taken_by", "This table is being taken by {name}.",
                                     { { QStringLiteral("name"), lock->displayOwner() } })
                                      : text("pos.table.locked", "This table is locked on another device."));
            co_return;
        }
    }
    const std::optional<QString> previousTable
        = state_.table ? std::optional(state_.table->id) : std::nullopt;
    update([this, &draft, &area, &table](PosState& s) {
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
        clearReadonlyBill();
        s.activeDraft = draft;
    });
    if (previousTable && (!table || table->id != *previousTable)) {
        releaseTable(previousTable);
    }
    auto refreshing = refreshTableBills(table);
    co_await std::move(refreshing);
    if (!self) {
        co_return;
    }
    if (draft.customerId && services_.customerLocations) {
        auto locating = services_.customerLocations->refreshLocations(*draft.customerId);
        detached(std::move(locating), "Refreshing the customer's locations");
    }
    interactions_.notify(
        text("pos.drafts.restored", "Draft restored: {label}", { { QStringLiteral("label"), draft.label } }));
}

// ---- Bills ----

QCoro::Task<> PosController::refreshTableBills(std::optional<DiningTable> table)
{
    QPointer<PosController> self(this);
    if (!table || table->id.isEmpty()) {
        update([](PosState& s) { s.tableBills.clear(); });
        co_return;
    }
    const QString tableId = table->id;
    QList<PosBill> bills;
    try {
        auto loading = repository()->tableBills(tableId);
        bills = co_await std::move(loading);
    } catch (const AppApiException&) {
        bills.clear();
    }
    if (self && state_.table && state_.table->id == tableId) {
        update([&bills](PosState& s) { s.tableBills = std::move(bills); });
    }
}

QCoro::Task<PaymentSettings> PosController::paymentSettings()
{
    auto reading = container_.future(paymentSettingsProvider);
    co_return co_await std::move(reading);
}

QCoro::Task<> PosController::settleBill(PosBill bill)
{
    if (bill.isSettled() || bill.status == u"discarded" || bill.id.isEmpty() || state_.busy
        || !may({ "pos.settle_bill" })) {
        co_return;
    }
    QPointer<PosController> self(this);
    setBusy(true);
    try {
        auto reading = paymentSettings();
        const PaymentSettings settings = co_await std::move(reading);
        if (!self) {
            co_return;
        }
        auto collecting = interactions_.collectPayment(collectionOrder(bill), settings);
        const std::optional<PaymentCollectionResult> result = co_await std::move(collecting);
        if (!self) {
            co_return;
        }
        const QList<PosPaymentRequest> payments = result ? billPayments(*result) : QList<PosPaymentRequest>();
        if (payments.isEmpty()) {
            setBusy(false);
            co_return;
        }
        auto settling = repository()->settleBillWithPayments(bill, payments);
        const PosBill settled = co_await std::move(settling);
        if (!self) {
            co_return;
        }
        update([&settled](PosState& s) {
            for (PosBill& listed : s.tableBills) {
                listed = listed.id == settled.id ? settled : listed;
            }
            if (s.readonlyBill && s.readonlyBill->id == settled.id) {
                s.readonlyBill = settled;
            }
            s.currentBill = settled;
        });
        container_.invalidate(posDailyReportProvider);
        auto refreshing = refreshTableBills(state_.table);
        co_await std::move(refreshing);
    } catch (const AppApiException&) { }
    if (self) {
        setBusy(false);
    }
}

QCoro::Task<> PosController::discardReadonlyBill()
{
    if (!state_.readonlyBill || !state_.readonlyBill->canDiscard() || state_.busy
        || !may({ "pos.discard_bill" })) {
        co_return;
    }
    QPointer<PosController> self(this);
    const PosBill bill = *state_.readonlyBill;
    setBusy(true);
    try {
        if (!bill.id.isEmpty()) {
            auto discarding = repository()->discardBill(bill);
            co_await std::move(discarding);
            if (!self) {
                co_return;
            }
        }
        update([this, &bill](PosState& s) {
            s.cart = s.readonlyBillItems;
            s.tableBills.removeIf([&bill](const PosBill& other) { return other.id == bill.id; });
            s.currentBill.reset();
            clearReadonlyBill();
        });
        container_.invalidate(posDailyReportProvider);
        auto refreshing = refreshTableBills(state_.table);
        co_await std::move(refreshing);
    } catch (const AppApiException&) { }
    if (self) {
        setBusy(false);
    }
}

void PosController::newBillForSameTable()
{
    if (state_.busy || !may({ "pos.create_bill" })) {
        return;
    }
    update([this](PosState& s) {
        s.currentOrder.reset();
        s.createdOrder.reset();
        s.currentBill.reset();
        s.activeDraft.reset();
        s.cart.clear();
        s.notes.clear();
        s.orderSource = OrderSource::phoneCall;
        s.usesOneTimeLocation = false;
        s.sharedLocation.reset();
        clearOneTimeLocation();
        clearReadonlyBill();
    });
}

QCoro::Task<std::optional<PrintPreference>> PosController::pickPrintPreference(bool saveAsDefault)
{
    QPointer<PosController> self(this);
    const AsyncValue<std::optional<PrintPreference>> saved
        = container_.read(printPreferenceProvider(PrintArea::bill));
    auto choosing = interactions_.choosePrint(PosPrintChoice { .area = PrintArea::bill,
        .saveAsDefault = saveAsDefault,
        .start = saved.hasValue() ? saved.value() : std::nullopt });
    const std::optional<PrintPreference> chosen = co_await std::move(choosing);
    if (!self || !chosen || !saveAsDefault) {
        co_return chosen;
    }
    auto storing = container_.read(receiptPrintPreferencesProvider)->setPreference(*chosen);
    co_await std::move(storing);
    if (!self) {
        co_return chosen;
    }
    container_.invalidate(printPreferenceProvider(PrintArea::bill));
    interactions_.notify(text("pos.print.default_saved", "{size} set as default.",
        { { QStringLiteral("size"), receiptPrintSizeLabel(chosen->size) } }));
    co_return chosen;
}

QCoro::Task<> PosController::printBill(PosBill bill)
{
    if (!mayUsePos() || !services_.printing) {
        co_return;
    }
    QPointer<PosController> self(this);
    const AsyncValue<std::optional<PrintPreference>> saved
        = container_.read(printPreferenceProvider(PrintArea::bill));
    std::optional<PrintPreference> preference = saved.hasValue() ? saved.value() : std::nullopt;
    if (!preference) {
        auto picking = pickPrintPreference(false);
        preference = co_await std::move(picking);
    }
    if (!self || !preference) {
        co_return;
    }
    auto loadingStore = storeConfigForPrint(container_);
    const std::optional<StoreConfig> store = co_await std::move(loadingStore);
    if (!self) {
        co_return;
    }
    if (!store) {
        interactions_.notify(text("pos.print.store_missing",
            "Store details could not be loaded, so the receipt prints without them."));
    }
    try {
        auto printing = services_.printing->printBill(std::move(bill), *preference, store);
        co_await std::move(printing);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Printing the bill failed:" << error.what();
    }
}

QCoro::Task<> PosController::configureReceiptPrintSize()
{
    if (!mayUsePos()) {
        co_return;
    }
    auto picking = pickPrintPreference(true);
    co_await std::move(picking);
}

QCoro::Task<> PosController::showBillUpiQr(PosBill bill)
{
    if (!mayUsePos()) {
        co_return;
    }
    QPointer<PosController> self(this);
    auto reading = paymentSettings();
    const PaymentSettings settings = co_await std::move(reading);
    if (!self) {
        co_return;
    }
    auto showing = interactions_.showBillUpiQr(std::move(bill), settings);
    co_await std::move(showing);
}

QCoro::Task<> PosController::sendInvoiceOnWhatsApp(PosBill bill)
{
    if (!mayUsePos()) {
        co_return;
    }
    std::optional<QString> phone = bill.order ? bill.order->customerPhone : std::nullopt;
    if (!phone && state_.customer) {
        phone = state_.customer->mobileNumber;
    }
    const std::optional<QString> number = normalizeWhatsappPhone(phone);
    if (!number || !bill.publicUrl) {
        interactions_.notify(
            text("pos.invoice.share_unavailable", "Customer phone or invoice URL is not available."));
        co_return;
    }
    const std::optional<StoreConfig> config = storeConfig();
    const QString store = config && config->storeName ? *config->storeName : QStringLiteral("Dovrenta");
    auto opening
        = interactions_.openUrl(posInvoiceWhatsAppLink(*number, bill.billNumber, store, *bill.publicUrl));
    co_await std::move(opening);
}

QCoro::Task<> PosController::openShift()
{
    if (state_.busy || !mayUsePos()) {
        co_return;
    }
    QPointer<PosController> self(this);
    const auto ready = busyUntilEnd();
    try {
        auto opening = repository()->openShift();
        co_await std::move(opening);
        if (self) {
            container_.invalidate(posBootstrapProvider);
        }
    } catch (const AppApiException&) { }
}

QCoro::Task<> PosController::updateTableStatus(QString status)
{
    const bool allowed = status == u"free" ? may({ "tables.change_status", "tables.mark_free" })
        : status == u"needs_cleaning"      ? may({ "tables.change_status", "tables.mark_cleaning" })
                                           : false;
    if (!allowed || !state_.table || state_.table->id.isEmpty() || state_.busy) {
        co_return;
    }
    QPointer<PosController> self(this);
    const DiningTable table = *state_.table;
    setBusy(true);
    try {
        auto changing = repository()->updateTableStatus(table.id, status);
        co_await std::move(changing);
        if (!self) {
            co_return;
        }
        container_.invalidate(posBootstrapProvider);
        auto refreshing = refreshTableBills(table);
        co_await std::move(refreshing);
    } catch (const AppApiException&) { }
    if (self) {
        setBusy(false);
    }
}

} // namespace dovrenta

#include "moc_pos_controller.cpp"
