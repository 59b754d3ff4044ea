#pragma once

#include "core/localization/app_translations.h"
#include "core/state/providers.h"
#include "features/customers/data/customer.h"
#include "shared/widgets/search_picker_sheet.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace dovrenta {

class ConsumerScope;
class SheetHeader;

// The customer picker: the local customers, searchable by name or mobile
// number, live while it is open, each with its default address; the current
// customer is marked. Opening it refreshes the local customers in the
// background. "Add" and the empty state's "Add Customer" run `add`.
class CustomerPickerSheet : public SearchPickerSheet {
    Q_OBJECT

public:
    CustomerPickerSheet(ProviderContainer& container, std::optional<QString> currentCustomerId,
        std::function<void(Customer)> answer, std::function<void()> add, QWidget* parent = nullptr);
    ~CustomerPickerSheet() override;

    // The chosen customer, or the one added through the new-customer sheet
    // that "Add" opens instead; none when closed.
    static QCoro::Task<std::optional<Customer>> pick(
        ProviderContainer& container, QPointer<QWidget> context, std::optional<QString> currentCustomerId);

private:
    CustomerPickerSheet(const AppTranslations& texts, ProviderContainer& container,
        std::optional<QString> currentCustomerId, std::function<void(Customer)> answer,
        std::function<void()> add, QWidget* parent);
    void watch(const QString& search);
    void show(const QList<Customer>& customers);

    ProviderContainer& container_;
    std::optional<QString> currentCustomerId_;
    QList<Customer> shown_;
    ConsumerScope* scope_ = nullptr;
    QString watched_;
};

// The new-customer form: name, mobile number, notes and active; "Add
// Customer" checks the name, then the number, and saves the customer
// through the customers repository, handing back the saved customer.
class NewCustomerSheet : public QWidget {
    Q_OBJECT

public:
    NewCustomerSheet(
        ProviderContainer& container, std::function<void(Customer)> answer, QWidget* parent = nullptr);

    static QCoro::Task<std::optional<Customer>> create(
        ProviderContainer& container, QPointer<QWidget> context);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> save();
    void setSaving(bool saving);
    void showError(const QString& text);

    ProviderContainer& container_;
    AppTranslations texts_;
    std::function<void(Customer)> answer_;
    QLineEdit* name_;
    QLineEdit* mobile_;
    QPlainTextEdit* notes_;
    QAbstractButton* active_;
    QLabel* error_;
    SheetHeader* header_;
    QPushButton* cancel_;
    QPushButton* add_;
    QWidget* actions_;
};

} // namespace dovrenta
