#pragma once

#include "features/customers/data/customer_location.h"
#include "shared/widgets/app_screen.h"

class QPushButton;

namespace dovrenta {

class LocationFields;
class SwitchListTile;

// Adds a saved location to a customer ("customerLocationCreate") or edits one
// ("customerLocationEdit"): label, address, map link or a place picked on the
// map (written back as a web map link), and the default flag. Edit mode
// fills the form once from the stored location; its save stays off until then.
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
    void fill(const QList<CustomerLocation>& locations);
    void redraw();

    const QString customerId_;
    const std::optional<QString> locationId_;
    bool filled_ = false;
    LocationFields* fields_;
    SwitchListTile* default_;
    QPushButton* save_;
};

} // namespace dovrenta
