#include "features/pos/application/pos_order_setup_flow.h"

#include "core/api/app_api_exception.h"
#include "core/utils/detached.h"
#include "features/pos/application/pos_bill_flow.h"
#include "features/pos/application/pos_cart_rules.h"
#include "features/pos/application/pos_table_lock_controller.h"
#include "features/pos/data/pos_repository.h"

namespace dovrenta {

QCoro::Task<> PosOrderSetupFlow::setRoute(PosRouteArguments arguments)
{
    if (arguments.editOrderId != context_.route().editOrderId) {
        editOrderHydrated_ = false;
    }
    context_.setRoute(std::move(arguments));
    auto hydrating = hydrateEditOrder();
    co_await std::move(hydrating);
}

void PosOrderSetupFlow::applySharedLocation(std::optional<SharedMapLocation> location)
{
    if (!location || !context_.mayUsePos()) {
        return;
    }
    context_.update([&location](PosState& s) {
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

void PosOrderSetupFlow::hydrateDefaults(const PosBootstrap& bootstrap)
{
    const DiningArea* fresh = nullptr;
    for (const DiningArea& area : bootstrap.areas) {
        fresh = !fresh && state().area && area.id == state().area->id ? &area : fresh;
    }
    std::optional<DiningTable> table;
    for (const DiningTable& candidate : fresh ? fresh->tables : QList<DiningTable>()) {
        if (!table && state().table && candidate.id == state().table->id) {
            table = candidate;
        }
    }
    if ((fresh ? std::optional(*fresh) : std::nullopt) == state().area && table == state().table) {
        return;
    }
    context_.update([&](PosState& s) {
        s.area = fresh ? std::optional(*fresh) : std::nullopt;
        s.table = std::move(table);
    });
}

QCoro::Task<> PosOrderSetupFlow::hydrateEditOrder()
{
    const QString id = context_.route().editOrderId.trimmed();
    if (editOrderHydrated_ || id.isEmpty() || !context_.mayUsePos()) {
        co_return;
    }
    const QPointer<QObject> self = context_.alive();
    editOrderHydrated_ = true;
    const auto ready = context_.busyUntilEnd();
    try {
        auto loading = context_.repository()->orderDetails(id);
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
        auto refreshing = bills_.refreshTableBills(state().table);
        detached(std::move(refreshing), "Loading the table's bills");
    } catch (const AppApiException&) {
        // Reported by the HTTP client; nothing was loaded.
    }
}

QCoro::Task<std::pair<std::optional<DiningArea>, std::optional<DiningTable>>>
PosOrderSetupFlow::takeOrderTable(PosOrder order)
{
    const QString tableId = order.diningTableId.value_or(QString());
    if (posOrderTypeFromWire(order.orderType) != PosOrderType::eatIn || tableId.isEmpty()) {
        co_return {};
    }
    const QPointer<QObject> self = context_.alive();
    auto reading = context_.container().future(posBootstrapProvider);
    const PosBootstrap bootstrap = co_await std::move(reading);
    if (!self) {
        co_return {};
    }
    for (const DiningArea& area : bootstrap.areas) {
        for (const DiningTable& table : area.tables) {
            if (table.id != tableId) {
                continue;
            }
            auto acquiring = context_.locks().acquire(tableId);
            const bool held = co_await std::move(acquiring);
            if (!self) {
                co_return {};
            }
            if (!held) {
                context_.interactions().notify(tableTakenText(context_.lockState().lockFor(tableId),
                    posText("pos.table.locked", "This table is locked on another device.")));
                co_return {};
            }
            co_return std::pair(std::optional(area), std::optional(table));
        }
    }
    co_return {};
}

void PosOrderSetupFlow::applyEditedOrder(
    const PosOrder& order, std::optional<DiningArea> area, std::optional<DiningTable> table)
{
    const std::optional<QString> previousTable
        = state().table ? std::optional(state().table->id) : std::nullopt;
    if (previousTable && (!table || table->id != *previousTable)) {
        context_.releaseTable(previousTable);
    }
    context_.update([&order, &area, &table](PosState& s) {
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

void PosOrderSetupFlow::setOrderType(PosOrderType type)
{
    if (!context_.mayUsePos() || state().isReadOnly() || state().busy
        || (type != PosOrderType::eatIn && !state().customer)) {
        return;
    }
    if (state().orderType == PosOrderType::eatIn && type != PosOrderType::eatIn && state().table) {
        context_.releaseTable(state().table->id);
    }
    context_.update([type](PosState& s) {
        s.orderType = type;
        if (type != PosOrderType::delivery) {
            s.savedLocation.reset();
            s.usesOneTimeLocation = false;
            s.sharedLocation.reset();
            s.oneTime = {};
        } else if (!s.savedLocation && !s.usesOneTimeLocation && s.customer) {
            s.savedLocation = s.customer->defaultLocation();
        }
    });
}

void PosOrderSetupFlow::setOrderSource(OrderSource source)
{
    context_.update([source](PosState& s) { s.orderSource = source; });
}

void PosOrderSetupFlow::setNotes(const QString& notes)
{
    context_.update([&notes](PosState& s) { s.notes = notes; });
}

QCoro::Task<> PosOrderSetupFlow::openAreaPicker(QList<DiningArea> areas)
{
    if (state().isReadOnly() || state().busy || !context_.mayUsePos()) {
        co_return;
    }
    const QPointer<QObject> self = context_.alive();
    const std::optional<QString> selected = state().area ? std::optional(state().area->id) : std::nullopt;
    auto picking = context_.interactions().pickArea(PosAreaPick { areas, selected });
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

void PosOrderSetupFlow::selectArea(const DiningArea& area)
{
    // A running operation (a send) keeps the table it started with.
    if (state().busy || !context_.mayUsePos()) {
        return;
    }
    const std::optional<QString> previousTable
        = state().table ? std::optional(state().table->id) : std::nullopt;
    context_.update([&area](PosState& s) {
        s.area = area;
        s.table.reset();
        s.tableBills.clear();
        s.currentOrder.reset();
        s.currentBill.reset();
        s.clearReadonlyBill();
    });
    if (previousTable) {
        context_.releaseTable(previousTable);
    }
}

QCoro::Task<> PosOrderSetupFlow::openTablePicker(
    QList<DiningArea> areas, std::optional<QString> initialAreaId)
{
    QList<DiningTable> tables;
    for (const DiningArea& area : areas) {
        tables.append(area.tables);
    }
    if (state().isReadOnly() || state().busy || tables.isEmpty() || !context_.mayUsePos()) {
        co_return;
    }
    const QPointer<QObject> self = context_.alive();
    const PosTableLockState lockNow = context_.lockState();
    auto picking = context_.interactions().pickTable(PosTablePick { .areas = areas,
        .initialAreaId = initialAreaId,
        .selectedTableId = state().table ? std::optional(state().table->id) : std::nullopt,
        .editedOrderTableId = state().editingOrder ? state().editingOrder->diningTableId : std::nullopt,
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
    area = area ? area : state().area;
    if (!area && !areas.isEmpty()) {
        area = areas.first();
    }
    auto selecting = selectTable(*choice.table, area.value_or(DiningArea {}));
    co_await std::move(selecting);
}

QCoro::Task<> PosOrderSetupFlow::selectTable(DiningTable table, DiningArea area)
{
    if (state().busy || !context_.mayUsePos()) {
        co_return;
    }
    const QPointer<QObject> self = context_.alive();
    const std::optional<QString> previous = state().table ? std::optional(state().table->id) : std::nullopt;
    if (state().orderType == PosOrderType::eatIn) {
        auto acquiring = context_.locks().acquire(table.id);
        const bool held = co_await std::move(acquiring);
        if (!self) {
            co_return;
        }
        if (!held) {
            context_.interactions().notify(tableTakenText(context_.lockState().lockFor(table.id),
                posText("pos.table.locked", "This table is locked on another device.")));
            co_return;
        }
        if (previous && *previous != table.id) {
            context_.releaseTable(previous);
        }
    }
    context_.update([&table, &area](PosState& s) {
        s.area = std::move(area);
        s.table = table;
        s.currentOrder.reset();
        s.currentBill.reset();
        s.clearReadonlyBill();
    });
    auto refreshing = bills_.refreshTableBills(table);
    detached(std::move(refreshing), "Loading the table's bills");
}

QCoro::Task<> PosOrderSetupFlow::openCustomerPicker()
{
    if (state().isReadOnly() || !context_.mayUsePos()) {
        co_return;
    }
    const QPointer<QObject> self = context_.alive();
    auto picking = context_.interactions().pickCustomer(
        state().customer ? std::optional(state().customer->id) : std::nullopt);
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

QCoro::Task<> PosOrderSetupFlow::openAddCustomerSheet()
{
    if (state().isReadOnly() || !context_.mayUsePos()) {
        co_return;
    }
    const QPointer<QObject> self = context_.alive();
    auto adding = context_.interactions().addCustomer();
    const std::optional<Customer> customer = co_await std::move(adding);
    if (self && customer) {
        selectCustomer(customer);
    }
}

void PosOrderSetupFlow::selectCustomer(std::optional<Customer> customer)
{
    if (!context_.mayUsePos() || state().isReadOnly()) {
        return;
    }
    context_.update([&customer](PosState& s) {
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
    if (customer && context_.services().customerLocations) {
        auto refreshing = context_.services().customerLocations->refreshLocations(customer->id);
        detached(std::move(refreshing), "Refreshing the customer's locations");
    }
}

void PosOrderSetupFlow::useSavedLocation(const CustomerLocation& location)
{
    context_.update([&location](PosState& s) {
        s.savedLocation = location;
        s.usesOneTimeLocation = false;
        s.sharedLocation.reset();
        s.oneTime = {};
    });
}

QCoro::Task<> PosOrderSetupFlow::openDeliveryLocationSheet(QList<CustomerLocation> locations)
{
    if (state().isReadOnly() || !state().customer || !context_.mayUsePos()) {
        co_return;
    }
    const QPointer<QObject> self = context_.alive();
    const bool oneTime = state().usesOneTimeLocation;
    const std::optional<CustomerLocation>& saved = state().savedLocation;
    const PosDeliveryPoint start = oneTime || !saved
        ? state().oneTime
        : PosDeliveryPoint { saved->address, saved->googleMapsLink, saved->latitude, saved->longitude };
    auto picking = context_.interactions().pickDeliveryLocation(PosLocationPick { .locations = locations,
        .selectedLocationId = !oneTime && saved ? std::optional(saved->id) : std::nullopt,
        .usesOneTimeLocation = oneTime,
        .start = start,
        .sharedLocation = state().sharedLocation });
    const std::optional<PosLocationChoice> choice = co_await std::move(picking);
    if (!self || !choice) {
        co_return;
    }
    if (choice->saved) {
        useSavedLocation(*choice->saved);
        co_return;
    }
    if (choice->saveForCustomer && state().customer && context_.services().customerLocations) {
        const QString label = choice->label && !choice->label->trimmed().isEmpty()
            ? *choice->label
            : QStringLiteral("New location");
        auto saving = context_.services().customerLocations->saveLocation(
            CustomerLocation { .customerId = state().customer->id,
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
    context_.update([&choice](PosState& s) {
        s.savedLocation.reset();
        s.usesOneTimeLocation = true;
        s.oneTime = choice->point;
        s.sharedLocation.reset();
    });
}

} // namespace dovrenta
