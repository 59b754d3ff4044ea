#pragma once

#include "features/auth/data/app_user.h"
#include "features/payments/data/payment_settings.h"
#include "shared/widgets/app_screen.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace dovrenta {

class BusyState;
class BusyButton;
class SectionHeader;
template <typename T> class AsyncValue;

// The signed-in user's editor of the profile (name and mobile number, saved
// to the service) and of the personal UPI account (saved with the payment
// settings). Each part has its own save button, enabled while the part has
// unsaved changes (texts compared trimmed) and is not being saved. After a
// save the changed user is published, so every screen that shows it follows.
class ProfileEditScreen : public AppScreen {
    Q_OBJECT

public:
    ProfileEditScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    bool profileHasChanges() const;
    bool upiHasChanges() const;

    // Parts, for tests.
    QLineEdit* nameField() const { return name_; }
    QLineEdit* mobileField() const { return mobile_; }
    QLineEdit* upiIdField() const { return upiId_; }
    QLineEdit* payeeNameField() const { return payeeName_; }
    QPushButton* verifyPhoneButton() const { return verifyPhone_; }
    BusyButton* saveProfileButton() const { return saveProfile_; }
    BusyButton* saveUpiButton() const { return saveUpi_; }

protected:
    void retranslate() override;

private:
    void buildForm();
    // Writes saved values into the fields without counting them as edits.
    void applyProfile(const std::optional<AppUser>& user);
    void applyUpi(const std::optional<QString>& upiId, const std::optional<QString>& payeeName);
    // Takes the UPI account of the payment settings, the first time they have a value.
    void takePaymentSettings(const AsyncValue<PaymentSettings>& settings);
    void redraw();
    void saveProfile();
    void saveUpi();

    BusyState* savingProfile_;
    BusyState* savingUpi_;

    QLineEdit* name_ = nullptr;
    QLineEdit* mobile_ = nullptr;
    QLineEdit* upiId_ = nullptr;
    QLineEdit* payeeName_ = nullptr;
    QPushButton* verifyPhone_ = nullptr;
    BusyButton* saveProfile_ = nullptr;
    BusyButton* saveUpi_ = nullptr;
    SectionHeader* basicDetails_ = nullptr;
    SectionHeader* phoneNumber_ = nullptr;
    SectionHeader* personalUpi_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLabel* mobileLabel_ = nullptr;
    QLabel* mobileHelper_ = nullptr;
    QLabel* upiIdLabel_ = nullptr;
    QLabel* payeeNameLabel_ = nullptr;

    QString initialName_;
    QString initialMobile_;
    QString initialUpiId_;
    QString initialPayeeName_;
    bool upiTakenFromSettings_ = false;
    bool applying_ = false;
};

} // namespace dovrenta
