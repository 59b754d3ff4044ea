#pragma once

#include "features/settings/data/store_config_repository.h"
#include "shared/widgets/app_screen.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace dovrenta {

class BusyButton;
class SettingsInlineError;
class SwitchListTile;

// What the store and invoice tabs share: the store configuration, shown as
// loading, as the inline error with Retry, or filled into the fields once.
class StoreConfigTabBase : public AppScreen {
    Q_OBJECT

public:
    SettingsInlineError* loadError() const { return error_; }
    // Whether the configuration that a save would overwrite has loaded.
    bool hasLoaded() const { return loaded_.has_value(); }

protected:
    StoreConfigTabBase(ShellServices& shell, QWidget* parent);

    // Follows storeConfigProvider; fill(config) runs for the first value only.
    void follow();
    virtual void fill(const StoreConfig& config) = 0;
    // The heading of a failed load.
    virtual QString failedText() const = 0;
    // The saving state changed, or the configuration loaded.
    virtual void redraw() = 0;
    // Shows the failed load again, in the current language.
    void showFailure();

    const std::optional<StoreConfig>& loaded() const { return loaded_; }
    void save(StoreConfigChange change, QString savedText);
    BusyState* saving() const { return saving_; }

    QProgressBar* loading_;
    SettingsInlineError* error_;

private:
    void show(const AsyncValue<StoreConfig>& config);

    std::optional<StoreConfig> loaded_;
    std::exception_ptr failure_;
    BusyState* saving_;
};

// The store's identity and defaults. Its save leaves the invoice values alone.
class StoreConfigTab : public StoreConfigTabBase {
    Q_OBJECT

public:
    explicit StoreConfigTab(ShellServices& shell, QWidget* parent = nullptr);

    QLineEdit* storeName() const { return name_; }
    QLineEdit* storePhone() const { return phone_; }
    QPlainTextEdit* storeAddress() const { return address_; }
    QLineEdit* gstin() const { return gstin_; }
    QLineEdit* taxRate() const { return taxRate_; }
    SwitchListTile* requireCleaning() const { return requireCleaning_; }
    SwitchListTile* preparedItemDeletion() const { return preparedDeletion_; }
    BusyButton* saveButton() const { return save_; }

protected:
    void retranslate() override;
    void fill(const StoreConfig& config) override;
    QString failedText() const override;
    void redraw() override;

private:
    QLabel *nameLabel_, *phoneLabel_, *addressLabel_, *gstinLabel_, *taxRateLabel_;
    QLineEdit* name_;
    QLineEdit* phone_;
    QPlainTextEdit* address_;
    QLineEdit* gstin_;
    QLineEdit* taxRate_;
    SwitchListTile* requireCleaning_;
    SwitchListTile* preparedDeletion_;
    BusyButton* save_;
};

// The invoice texts and logo. Its save sends the store values as loaded.
class InvoiceConfigTab : public StoreConfigTabBase {
    Q_OBJECT

public:
    explicit InvoiceConfigTab(ShellServices& shell, QWidget* parent = nullptr);

    QLineEdit* prefix() const { return prefix_; }
    QLineEdit* logoUrl() const { return logoUrl_; }
    QPlainTextEdit* paymentTerms() const { return terms_; }
    QPlainTextEdit* comments() const { return comments_; }
    BusyButton* uploadButton() const { return upload_; }
    QPushButton* removeLogoButton() const { return removeLogo_; }
    BusyButton* saveButton() const { return save_; }

protected:
    void retranslate() override;
    void fill(const StoreConfig& config) override;
    QString failedText() const override;
    void redraw() override;

private:
    void uploadLogo();

    QLabel *prefixLabel_, *logoLabel_, *termsLabel_, *commentsLabel_;
    QLineEdit* prefix_;
    QLineEdit* logoUrl_;
    QPlainTextEdit* terms_;
    QPlainTextEdit* comments_;
    BusyButton* upload_;
    QPushButton* removeLogo_;
    BusyButton* save_;
    BusyState* uploading_;
};

// The store's UPI account, kept with the payment settings.
class UpiSettingsTab : public AppScreen {
    Q_OBJECT

public:
    explicit UpiSettingsTab(ShellServices& shell, QWidget* parent = nullptr);

    SettingsInlineError* loadError() const { return error_; }
    QLineEdit* upiId() const { return upiId_; }
    QLineEdit* payeeName() const { return payeeName_; }
    BusyButton* saveButton() const { return save_; }

protected:
    void retranslate() override;

private:
    void redraw();

    SettingsInlineError* error_;
    QLabel *upiIdLabel_, *payeeLabel_;
    QLineEdit* upiId_;
    QLineEdit* payeeName_;
    BusyButton* save_;
    bool filled_ = false;
};

} // namespace dovrenta
