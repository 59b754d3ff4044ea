#pragma once

#include "features/customers/data/customer_location.h"
#include "shared/widgets/app_screen.h"

class QPushButton;

namespace dovrenta {

class ConsumerScope;
class LocationFields;
class SwitchListTile;

// Adds a saved location to a customer ("customerLocationCreate") or edits one
// ("customerLocationEdit"): label, address, map link or a place picked on the
// map (written back as a web map link), and the default flag. Edit mode
// fills the form once from the stored location; its save stays off until then.
// A customer or location made on this device is followed when it takes the
// service's id.
class CustomerLocationFormScreen : public AppScreen {
    Q_OBJECT

public:
    CustomerLocationFormScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    LocationFields* fields() const { return fields_; }
    SwitchListTile* defaultSwitch() const { return default_; }
    QPushButton* saveButton() const { return save_; }

    void save();

protected:
    void retranslate() override;

private:
    // Fills the form once from the stored location, and follows the customer
    // and the location when they take the service's ids.
    void watchLocation();
    void followNewIds();
    // False when the location is not among them.
    bool fill(const QList<CustomerLocation>& locations);
    void redraw();

    QString customerId_;
    std::optional<QString> locationId_;
    ConsumerScope* locationScope_ = nullptr;
    bool filled_ = false;
    LocationFields* fields_;
    SwitchListTile* default_;
    QPushButton* save_;
};

} // namespace dovrenta
