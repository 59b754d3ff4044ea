#pragma once

#include "core/state/async_value.h"
#include "core/state/row_snapshot.h"
#include "features/orders/application/order_detail_rules.h"
#include "features/orders/application/order_steps.h"
#include "features/orders/data/delivery_order.h"
#include "features/pos/data/pos_bill_records.h"
#include "shared/widgets/app_screen.h"

#include <QList>
#include <QPointer>

#include <optional>

class QToolButton;
class QVBoxLayout;

namespace dovrenta {

// One order of the local order table in full ("adminOrderDetails" for the
// back office, "deliveryOrderDetails" for a delivery agent): its parcel photo,
// status, billing, invoices, lines, customer and delivery, and the actions of
// the variant. It follows every change of the order; an action runs from its
// first press to its end as one operation, with every action off meanwhile.
class OrderDetailScreen : public AppScreen {
    Q_OBJECT

public:
    OrderDetailScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    const QString& orderId() const { return orderId_; }
    // The back office's variant.
    bool adminActions() const { return adminActions_; }

protected:
    void retranslate() override;

private:
    OrderDetailScreen(
        ShellServices& shell, const RouteEntry& entry, QToolButton* editAction, QWidget* parent);

    void showOrders(const AsyncValue<RowSnapshot<DeliveryOrder>>& orders);
    void rebuild();
    QWidget* actionsCard(const DeliveryOrder& order);
    void runAction(OrderDetailAction action);
    // Runs `task` as the screen's one operation unless one runs already.
    void act(QCoro::Task<> task, std::function<void()> onDone, const char* what);
    void createInvoice();
    void discardBill(PosBill bill);
    void showInvoiceFailure(std::exception_ptr error);

    QString orderId_;
    bool adminActions_;
    std::optional<QString> from_;
    QToolButton* editAction_;
    OrderSteps steps_;
    std::optional<DeliveryOrder> order_;
    bool loaded_ = false;
    AsyncValue<QList<PosBill>> bills_;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
    QPointer<QWidget> invoiceSection_;
    QPointer<QWidget> actionsCard_;
};

} // namespace dovrenta
