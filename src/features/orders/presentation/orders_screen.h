#pragma once

#include "core/sync/app_sync_state.h"
#include "features/orders/application/order_steps.h"
#include "features/orders/application/orders_board_rules.h"
#include "features/orders/data/orders_view_preference.h"
#include "features/orders/presentation/order_card_list.h"
#include "shared/widgets/app_screen.h"

#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace dovrenta {

class BusyKeys;
class OrdersBoardColumn;
class PaymentSheets;
class SegmentedChoice;
class SyncEmptyState;

// The one list of orders, in the mode of its route: the back office's every
// order, deliveries on their way, packed deliveries waiting for an agent, and
// a delivery agent's own work. It shows the local orders as a board of status
// columns or as a list of cards (the device's choice), filtered by a search
// and status chips; each card's slide control moves its order one step on.
class OrdersScreen : public AppScreen {
    Q_OBJECT

public:
    using PaymentSheetsFactory = std::function<std::shared_ptr<PaymentSheets>(QPointer<QWidget> context)>;

    // What the body shows.
    enum class BodyState { loading, error, board, list, empty };

    OrdersScreen(ShellServices& shell, const RouteEntry& entry, const PaymentSheetsFactory& payments,
        QWidget* parent = nullptr);

    OrdersScreenMode mode() const { return board_->mode(); }
    OrdersBoard* board() const { return board_; }
    BodyState bodyState() const;
    // The board's columns as shown, left to right.
    QList<OrderStatus> shownColumns() const;
    OrderCardList* columnList(OrderStatus status) const;
    OrderCardList* list() const { return list_; }
    QPushButton* startRunButton() const { return startRun_; }
    QLineEdit* searchField() const { return search_; }
    QToolButton* clearButton() const { return clear_; }
    QAbstractButton* statusChip(OrderStatus status) const;
    SegmentedChoice* viewSwitch() const { return viewSwitch_; }
    QString countText() const;
    QString subtitleText() const;

protected:
    void retranslate() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildFilterCard();
    QWidget* buildBoard();
    QWidget* buildErrorCard();
    OrderCardOptions cardOptions(const DeliveryOrder& order) const;
    void connectCards(OrderCardList* cards);
    void setFilter(const OrdersFilter& filter);
    void showOrders();
    void showBody();
    void sizeBoard();
    void openOrder(const DeliveryOrder& order);
    void runPrimaryAction(const DeliveryOrder& order);
    void changeStatus(const DeliveryOrder& order, OrderStatus status, QString confirmation);
    void deliver(const DeliveryOrder& order);
    void startRun();
    void showHelp();
    void pullOrders();

    OrdersBoard* board_;
    std::shared_ptr<OrderSteps> steps_;
    // The orders whose step runs: one step per order from its first slide or key press to its end.
    BusyKeys* stepping_;
    AppSyncState sync_;
    OrdersViewMode viewMode_ = OrdersViewMode::kanban;
    bool ordersLoaded_ = false;

    QWidget* modeAction_ = nullptr;
    QLabel* searchCaption_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* clear_ = nullptr;
    QLabel* statusCaption_ = nullptr;
    std::map<OrderStatus, QAbstractButton*> chips_;
    SegmentedChoice* viewSwitch_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* error_ = nullptr;
    QLabel* errorTitle_ = nullptr;
    QLabel* errorMessage_ = nullptr;
    QPushButton* retry_ = nullptr;
    QScrollArea* boardArea_ = nullptr;
    std::map<OrderStatus, OrdersBoardColumn*> columns_;
    QPushButton* startRun_ = nullptr;
    OrderCardList* list_ = nullptr;
    SyncEmptyState* empty_ = nullptr;
};

} // namespace dovrenta
