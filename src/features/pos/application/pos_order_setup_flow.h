#pragma once

#include "features/pos/application/pos_flow_context.h"

#include <utility>

namespace dovrenta {

class PosBillFlow;

// How the order is set up: the order loaded for editing from the route, the
// mode, source and notes, the area and table (held for this installation for
// eat-in), the customer and the delivery location.
class PosOrderSetupFlow {
public:
    PosOrderSetupFlow(PosFlowContext& context, PosBillFlow& bills)
        : context_(context)
        , bills_(bills)
    { }

    // Route arguments: a new edit order id loads that order once.
    QCoro::Task<> setRoute(PosRouteArguments arguments);
    void applySharedLocation(std::optional<SharedMapLocation> location);
    // Keeps the selected area and table in step with fresh start-up data.
    void hydrateDefaults(const PosBootstrap& bootstrap);

    void setOrderType(PosOrderType type);
    void setOrderSource(OrderSource source);
    void setNotes(const QString& notes);
    QCoro::Task<> openAreaPicker(QList<DiningArea> areas);
    void selectArea(const DiningArea& area);
    QCoro::Task<> openTablePicker(QList<DiningArea> areas, std::optional<QString> initialAreaId);
    QCoro::Task<> selectTable(DiningTable table, DiningArea area);
    QCoro::Task<> openCustomerPicker();
    QCoro::Task<> openAddCustomerSheet();
    void selectCustomer(std::optional<Customer> customer);
    QCoro::Task<> openDeliveryLocationSheet(QList<CustomerLocation> locations);

private:
    const PosState& state() const { return context_.state(); }

    QCoro::Task<> hydrateEditOrder();
    // The area and table of an eat-in order, once this installation holds the table.
    QCoro::Task<std::pair<std::optional<DiningArea>, std::optional<DiningTable>>> takeOrderTable(
        PosOrder order);
    void applyEditedOrder(
        const PosOrder& order, std::optional<DiningArea> area, std::optional<DiningTable> table);
    void useSavedLocation(const CustomerLocation& location);

    PosFlowContext& context_;
    PosBillFlow& bills_;
    bool editOrderHydrated_ = false;
};

} // namespace dovrenta
