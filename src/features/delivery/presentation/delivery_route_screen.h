#pragma once

#include "features/delivery/presentation/route_stop_list.h"
#include "features/orders/data/delivery_order.h"
#include "shared/widgets/app_screen.h"

#include <QUrl>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace dovrenta {

class BusyButton;
class SurfaceCard;

// The delivery agent's stops of today, in the order the agent will ride
// them: the order is kept per business day in the local settings and changed
// by dragging a stop by its handle or with Ctrl+Up/Down; "Navigate Route"
// opens one driving-directions link over all stops.
class DeliveryRouteScreen : public AppScreen {
    Q_OBJECT

public:
    DeliveryRouteScreen(ShellServices& shell, const RouteEntry& entry);

    // The stops shown, in their order.
    const QList<DeliveryOrder>& stops() const { return stops_; }
    RouteStopList* stopList() const { return list_; }
    QPushButton* navigateButton() const { return navigate_; }
    QPushButton* refreshButton() const;
    // The directions link over the shown stops; none when no stop can be navigated to.
    std::optional<QUrl> combinedNavigationUrl() const;
    // Whether the saved order of today was read (the start's first step).
    bool hasReadSavedOrder() const { return readSavedOrder_; }

protected:
    void retranslate() override;

private:
    void start();
    void showOrders(const QList<DeliveryOrder>& orders);
    void showStops();
    void reorder(int from, int to);
    void openCombinedNavigation();

    QList<DeliveryOrder> orders_;
    QList<DeliveryOrder> stops_;
    QStringList savedIds_;
    bool readSavedOrder_ = false;
    QString agentId_;

    QLabel* title_;
    QLabel* subtitle_;
    BusyButton* refresh_;
    QPushButton* navigate_;
    QLabel* error_;
    QStackedWidget* content_;
    RouteStopList* list_;
    QLabel* empty_;
};

} // namespace dovrenta
