#pragma once

#include "features/customers/data/customer.h"
#include "shared/widgets/app_screen.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace dovrenta {

// One customer with its saved delivery locations ("customerDetails",
// "deliveryCustomerDetails"). In back-office mode, to a member who may open the
// customer's forms (AppScreen::mayOpen), it offers editing the customer, adding
// locations and each location's menu: edit, make it the default, delete (after
// asking). A location with coordinates opens in the web map search.
class CustomerDetailScreen : public AppScreen {
    Q_OBJECT

public:
    CustomerDetailScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    // The locations shown, in order.
    const QList<CustomerLocation>& shownLocations() const { return shownLocations_; }
    // The menu of a shown location (for a member who may change it).
    QToolButton* locationMenu(const QString& locationId) const;

    // The location menu's actions.
    void makeDefault(const QString& locationId);
    void deleteLocation(const CustomerLocation& location);

protected:
    void retranslate() override;

private:
    // Shows the customer under the service's id once it took it.
    void followNewId();
    CustomerDetailScreen(
        ShellServices& shell, const RouteEntry& entry, QToolButton* editAction, QWidget* parent);

    void redraw();
    QWidget* locationCard(const CustomerLocation& location);
    bool mayManage() const;

    const QString customerId_;
    const bool backOffice_;
    QToolButton* editAction_;
    std::optional<AsyncValue<std::optional<Customer>>> customer_;
    std::optional<QList<CustomerLocation>> locations_;
    QList<CustomerLocation> shownLocations_;
    QStackedWidget* states_;
    QLabel* notFound_;
    QLabel* name_;
    QLabel* mobile_;
    QLabel* notes_;
    QLabel* locationsTitle_;
    QLabel* locationsSubtitle_;
    QPushButton* add_ = nullptr;
    QLabel* noLocations_;
    QWidget* noLocationsCard_;
    QVBoxLayout* rows_;
};

} // namespace dovrenta
