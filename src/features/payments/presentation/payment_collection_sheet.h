#pragma once

#include "core/localization/app_translations.h"
#include "features/payments/application/payment_collection_form.h"
#include "features/payments/application/payment_sheets.h"
#include "features/payments/presentation/payment_sheet_parts.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace dovrenta {

class SegmentedChoice;

// What the collection sheet asks of the world around it: the order's QR
// sheet, the help, a picked proof photo (none when cancelled), and closing.
struct PaymentCollectionSheetActions {
    std::function<void()> showQr;
    std::function<void()> help;
    std::function<void(std::function<void(std::optional<QString>)> picked)> pickPhoto;
    std::function<void()> close;
};

// The content of the payment collection sheet: what is due (and what was
// paid before), UPI or cash, the store's and
// the personal amounts, the excess and what became of it, the comment and,
// for a delivery, the proof photo. Its submit button ("Mark Delivered" for a
// delivery, "Collect payment" for a bill, which also says what each account
// means) hands the result to `answer` once a shortfall or an excess is explained.
class PaymentCollectionSheet : public QWidget {
    Q_OBJECT

public:
    PaymentCollectionSheet(const AppTranslations& texts, PaymentCollectionUse use, CollectionDue due,
        PaymentCollectionSheetActions actions, std::function<void(PaymentCollectionResult)> answer,
        QWidget* parent = nullptr);

    const PaymentCollectionForm& form() const { return form_; }
    QLineEdit* storeField() const { return store_; }
    QLineEdit* personalField() const { return personal_; }
    QPlainTextEdit* commentField() const { return comment_; }
    QPushButton* submitButton() const { return submit_; }
    QLabel* errorLine() const { return error_; }

private:
    void addProofPhoto(QVBoxLayout* column);
    void refresh();
    void showPhoto();

    AppTranslations texts_;
    PaymentCollectionForm form_;
    PaymentCollectionSheetActions actions_;
    SegmentedChoice* mode_;
    QLineEdit* store_;
    QLineEdit* personal_;
    QPushButton* showQr_;
    payment_sheet::ExcessBox* excess_;
    QPlainTextEdit* comment_;
    // The proof photo's section: none for a bill.
    QPushButton* photoToggle_ = nullptr;
    QWidget* photoBox_ = nullptr;
    QLabel* photo_ = nullptr;
    QPushButton* capture_ = nullptr;
    QPushButton* removePhoto_ = nullptr;
    QLabel* error_;
    QPushButton* submit_;
};

} // namespace dovrenta
