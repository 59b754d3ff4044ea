#pragma once

#include "core/sync/app_sync_state.h"
#include "features/customers/data/customer.h"
#include "shared/widgets/app_screen.h"

#include <QHash>
#include <QSet>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace dovrenta {

class ConsumerScope;
class CustomerListView;
class SyncEmptyState;

// The customer list ("customers", "deliveryCustomers"). In back-office mode
// it lists the local customers matching the search (a query that filters in
// SQL and reads only the ids it finds; the customers themselves come from the
// list of every customer) with their edit and add actions; in delivery mode, read-only, only the
// customers of the agent's active deliveries of today. The rows are an item
// model painted as cards (CustomerListView), so that a keystroke redraws only
// the cards in sight, whatever the number of customers. Pulls customers and their locations when they
// are stale, and on refresh.
class CustomersScreen : public AppScreen {
    Q_OBJECT

public:
    CustomersScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);
    ~CustomersScreen() override;

    QLineEdit* searchField() const { return search_; }
    CustomerListView* customerList() const { return list_; }
    // The customers shown, in order.
    const QList<Customer>& shownCustomers() const { return shown_; }
    QString shownCount() const;

protected:
    void retranslate() override;

private:
    CustomersScreen(ShellServices& shell, const RouteEntry& entry, QToolButton* addAction, QWidget* parent);

    void watchSearch(const QString& search);
    void redraw();

    const bool backOffice_;
    QToolButton* addAction_;
    ConsumerScope* searchScope_ = nullptr;
    QString watchedSearch_;
    // Every local customer by id, and the ids that the search finds, in order.
    QHash<QString, Customer> everyCustomer_;
    std::optional<QStringList> foundIds_;
    QSet<QString> activePhones_;
    AppSyncState sync_;
    QList<Customer> shown_;
    QLineEdit* search_;
    QLabel* title_;
    QLabel* subtitle_;
    QStackedWidget* states_;
    QLabel* errorTitle_;
    QLabel* errorMessage_;
    QPushButton* retry_;
    SyncEmptyState* empty_;
    CustomerListView* list_;
};

} // namespace dovrenta
