#pragma once

#include "core/localization/app_translations.h"
#include "features/orders/data/delivery_order.h"

#include <QList>
#include <QRgb>
#include <QString>

#include <optional>

namespace dovrenta {

// The four ways the orders screen shows orders, one a route.
enum class OrdersScreenMode { admin, deliveries, ready, agent };

// What a mode shows: its page title, its status chips and board columns in
// order, the fulfilment type its status labels are read for, and the list
// route the order details return to.
struct OrdersModeInfo {
    QString title;
    QList<OrderStatus> statuses;
    std::optional<OrderFulfillmentType> labelType;
    QString listRoute;
};

const OrdersModeInfo& ordersModeInfo(OrdersScreenMode mode);
// The mode of an orders route; the back office's every-order mode for any other name.
OrdersScreenMode ordersModeOfRoute(const QString& routeName);
// Every mode but the agent's.
bool isBackOfficeMode(OrdersScreenMode mode);

// Whether the mode lists `order` for the user `userId` (none when nobody is signed in).
bool isOrderOfMode(OrdersScreenMode mode, const DeliveryOrder& order, const std::optional<QString>& userId);

// The search and the status chips of the screen. The selected statuses keep
// the order they were chosen in.
struct OrdersFilter {
    QString search; // trimmed
    QList<OrderStatus> selected = allOrderStatuses();

    static QList<OrderStatus> allOrderStatuses();
    // The search is set, or the chips do not hold exactly all eight statuses.
    bool isActive() const;
    // Whether no status is chosen out: none or all eight are selected.
    bool keepsEveryStatus() const;
    bool matches(const DeliveryOrder& order) const;
    void toggle(OrderStatus status, bool selected);
    bool operator==(const OrdersFilter&) const = default;
};

// The board's columns: the mode's statuses that the filter selects, in the
// mode's order, or all of them when it keeps every status or selects none of them.
QList<OrderStatus> visibleBoardStatuses(OrdersScreenMode mode, const OrdersFilter& filter);

// What sliding an order's card does.
enum class OrderStep { assignAgent, statusStep, selfAssign, startDelivery, deliver };

struct OrderPrimaryAction {
    OrderStep step;
    const char* key;
    const char* english;
    std::optional<QRgb> color; // the theme's primary colour when none
    QRgb foreground;
    bool reassign = false;
};

// The card's next step for `order` in `mode`, or none.
std::optional<OrderPrimaryAction> orderPrimaryAction(OrdersScreenMode mode, const DeliveryOrder& order);
// The kitchen's next status of `order`, or none when the kitchen has no step for it.
std::optional<OrderStatus> nextKitchenStatus(const DeliveryOrder& order);

// "Started 2 deliveries." and, when some were skipped, " 1 needs a package photo.".
QString startRunMessage(const AppTranslations& texts, int updated, int skipped);

} // namespace dovrenta
