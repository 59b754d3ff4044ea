#pragma once

#include "features/agents/data/delivery_agent.h"
#include "features/orders/data/delivery_order.h"
#include "shared/widgets/app_screen.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace dovrenta {

struct AppUser;

// The people an expense can be booked for: the local admins, then the local
// delivery agents, with the signed-in user first when neither list holds them.
QList<DeliveryAgent> expenseUsers(const QList<DeliveryAgent>& admins, const QList<DeliveryAgent>& agents,
    const std::optional<AppUser>& user);

// Records a new expense ("adminExpenseCreate", "expenseCreate"): whom it is
// for (offered only in the office variant and only to users who may book for
// others; everyone else books for themself), its type, amount, related order
// and notes. Checks the amount, the session and the user in that order, and
// saves once however often Save is pressed.
class ExpenseFormScreen : public AppScreen {
    Q_OBJECT

public:
    ExpenseFormScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    // Null when the expense can only be booked for the signed-in user.
    QComboBox* expenseForMenu() const { return expenseFor_; }
    QComboBox* typeMenu() const { return type_; }
    QLineEdit* amountField() const { return amount_; }
    QComboBox* orderMenu() const { return order_; }
    QPlainTextEdit* notesField() const { return notes_; }
    QPushButton* saveButton() const { return save_; }

protected:
    void retranslate() override;

private:
    void showUsers();
    void showOrders();
    void save();
    void redraw();

    bool adminMode_;
    std::optional<QString> selectedUserId_;
    QList<DeliveryAgent> admins_;
    QList<DeliveryAgent> agents_;
    QList<DeliveryOrder> orders_;
    QLabel* expenseForLabel_ = nullptr;
    QComboBox* expenseFor_ = nullptr;
    QLabel* typeLabel_;
    QComboBox* type_;
    QLabel* amountLabel_;
    QLineEdit* amount_;
    QLabel* orderLabel_;
    QComboBox* order_;
    QLabel* notesLabel_;
    QPlainTextEdit* notes_;
    QPushButton* save_;
};

} // namespace dovrenta
