#pragma once

#include "core/localization/app_translations.h"
#include "features/payments/application/bill_payment_forms.h"
#include "features/payments/presentation/payment_sheet_parts.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace dovrenta {

class QrCodeView;
class SegmentedChoice;

// The content of the bill payment sheet: the type, the store's and the
// personal amounts, the excess over the balance due and what became of it,
// the comments and, for UPI, the bill's QR code. "Record payment" hands the
// result to `answer` once any amount is given and an excess is resolved or
// explained.
class BillPaymentSheet : public QWidget {
    Q_OBJECT

public:
    BillPaymentSheet(const AppTranslations& texts, BillPaymentForm form, std::function<void()> close,
        std::function<void(BillPaymentResult)> answer, QWidget* parent = nullptr);

    const BillPaymentForm& form() const { return form_; }
    SegmentedChoice* typeChoice() const { return type_; }
    QLineEdit* storeField() const { return store_; }
    QLineEdit* personalField() const { return personal_; }
    QPlainTextEdit* commentField() const { return comment_; }
    QPushButton* showQrButton() const { return showQr_; }
    QPushButton* submitButton() const { return submit_; }
    QLabel* errorLine() const { return error_; }
    // The link of the QR code shown, empty while none is.
    QString shownLink() const;

private:
    void showExcess();
    void showQr();

    AppTranslations texts_;
    BillPaymentForm form_;
    SegmentedChoice* type_;
    QLineEdit* store_;
    QLineEdit* personal_;
    payment_sheet::ExcessBox* excess_;
    QPlainTextEdit* comment_;
    QPushButton* showQr_;
    QrCodeView* code_;
    QWidget* codeCard_;
    QLabel* error_;
    QPushButton* submit_;
};

// The content of the payment edit sheet: the type, the amount and the notes
// of one payment; "Save payment" hands the change to `answer` once the form
// takes it.
class PaymentEditSheet : public QWidget {
    Q_OBJECT

public:
    PaymentEditSheet(const AppTranslations& texts, PaymentEditForm form, std::function<void()> close,
        std::function<void(PosPaymentRequest)> answer, QWidget* parent = nullptr);

    SegmentedChoice* typeChoice() const { return type_; }
    QLineEdit* amountField() const { return amount_; }
    QPlainTextEdit* notesField() const { return notes_; }
    QPushButton* submitButton() const { return submit_; }
    QLabel* errorLine() const { return error_; }

private:
    AppTranslations texts_;
    PaymentEditForm form_;
    SegmentedChoice* type_;
    QLineEdit* amount_;
    QPlainTextEdit* notes_;
    QLabel* error_;
    QPushButton* submit_;
};

} // namespace dovrenta
