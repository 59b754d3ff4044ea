#pragma once

#include "features/customers/data/customer.h"
#include "shared/widgets/app_screen.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace dovrenta {

class ConsumerScope;
class LocationFields;
class SwitchListTile;

// Adds a customer ("customerCreate"), optionally with a first saved location,
// or edits one ("customerEdit") and lists its locations. When the first
// location fails after the customer was saved, the form goes on as the form
// of that customer (a later save updates it and tries the location again),
// so that saving again never makes a second customer. Edit mode fills the
// form once from the stored customer; its save stays off until then. A
// customer made on this device is followed when it takes the service's id.
class CustomerFormScreen : public AppScreen {
    Q_OBJECT

public:
    CustomerFormScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return name_; }
    QLineEdit* mobileField() const { return mobile_; }
    QPlainTextEdit* notesField() const { return notes_; }
    SwitchListTile* activeSwitch() const { return active_; }
    QPushButton* saveButton() const { return save_; }
    // The first location's fields (create mode), none in edit mode.
    LocationFields* firstLocation() const { return firstLocation_; }
    // The customer the form saves: none until a new one was stored.
    const std::optional<QString>& customerId() const { return customerId_; }

    // The first failing check's message, none when the form may be saved.
    std::optional<QString> validationMessage() const;
    void save();

protected:
    void retranslate() override;

private:
    CustomerFormScreen(
        ShellServices& shell, const RouteEntry& entry, QToolButton* addLocation, QWidget* parent);

    QCoro::Task<> saveAll();
    // Fills the form from the stored customer and lists its locations, and
    // follows the customer when it takes the service's id.
    void watchCustomer(const QString& customerId);
    void followNewId(const QString& customerId);
    void fill(const std::optional<Customer>& customer);
    void showLocations(const QList<CustomerLocation>& locations);
    void goToLocationForm(const std::optional<QString>& locationId);
    void redraw();

    std::optional<QString> customerId_;
    ConsumerScope* customerScope_ = nullptr;
    // The first location waits to be saved for the customer.
    bool firstLocationPending_;
    bool filled_ = false;
    QToolButton* addLocationAction_;
    QLabel* nameCaption_;
    QLabel* mobileCaption_;
    QLabel* notesCaption_;
    QLineEdit* name_;
    QLineEdit* mobile_;
    QPlainTextEdit* notes_;
    SwitchListTile* active_;
    QPushButton* save_;
    QLabel* sectionTitle_;
    QLabel* sectionSubtitle_;
    LocationFields* firstLocation_ = nullptr;
    QVBoxLayout* locationRows_ = nullptr;
    QPushButton* addLocation_ = nullptr;
    QList<CustomerLocation> shownLocations_;
};

} // namespace dovrenta
