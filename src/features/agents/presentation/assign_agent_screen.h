#pragma once

#include "features/agents/data/delivery_agent.h"
#include "features/orders/data/delivery_order.h"
#include "shared/widgets/app_screen.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace dovrenta {

class BusyButton;
class PhotoCaptureCard;

// Assigns a delivery agent to the order named by the query's "orderId", or
// moves it to another ("assignAgent"). Works from the local orders and
// agents: active agents under a service id are offered, the order's current
// agent chosen first; an order still under a temporary id cannot be assigned.
class AssignAgentScreen : public AppScreen {
    Q_OBJECT

public:
    AssignAgentScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    QPushButton* assignButton() const;
    // The agents offered, in order.
    const QList<DeliveryAgent>& listedAgents() const { return listed_; }
    std::optional<QString> selectedAgentId() const { return selectedId_; }
    QLabel* orderLabel() const { return orderLabel_; }
    QLabel* currentAgentLabel() const { return currentAgent_; }
    // The optional parcel photo, shown once the order is found.
    PhotoCaptureCard* photoCard() const { return photo_; }

protected:
    void retranslate() override;

private:
    QList<DeliveryAgent> filtered() const;
    const DeliveryAgent* selectedAgent() const;
    bool orderSaved() const;
    void applyDefaultSelection();
    void searchChanged(const QString& text);
    void redraw();
    void orderTabs();
    void assign();
    // Sends the assignment of the selected agent, once the user has chosen to.
    void sendAssignment();

    std::optional<QString> orderId_;
    std::optional<DeliveryOrder> order_;
    bool ordersLoaded_ = false;
    QList<DeliveryAgent> eligible_;
    QList<DeliveryAgent> listed_;
    std::optional<QString> selectedId_;
    bool chosenByUser_ = false;
    QString query_;
    QLabel* orderLabel_;
    QLabel* customerLabel_;
    QLabel* currentAgent_;
    QLabel* unsavedNotice_;
    PhotoCaptureCard* photo_;
    QLabel* searchLabel_;
    QLineEdit* search_;
    QAction* clear_;
    QWidget* agents_;
    QButtonGroup* group_;
    QLabel* noAgents_;
    BusyButton* assign_;
};

} // namespace dovrenta
