#pragma once

#include "core/localization/app_translations.h"
#include "features/payments/application/upi_qr_form.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace dovrenta {

class QrCodeView;
class SegmentedChoice;

// What tells a bill's QR sheet from an order's: the title, the line under it
// (the bill number), the text shown when the store is not configured and no
// link can be made, and the help, if any.
struct UpiQrSheetKind {
    QString title;
    std::optional<QString> subtitle;
    QString missingWithoutStore;
    std::function<void()> help;
};

// The content of a UPI QR sheet: Store QR or My QR when the store's account is
// configured, the amount, and the QR code of the link, which follows the
// amount as it is typed; or the text that says why there is none.
class UpiQrSheet : public QWidget {
    Q_OBJECT

public:
    UpiQrSheet(const AppTranslations& texts, UpiQrForm form, UpiQrSheetKind kind, std::function<void()> close,
        QWidget* parent = nullptr);

    const UpiQrForm& form() const { return form_; }
    QLineEdit* amountField() const { return amount_; }
    SegmentedChoice* accountChoice() const { return account_; }
    // The link the QR code shows, empty when none is shown.
    QString shownLink() const;

private:
    void refresh();

    UpiQrForm form_;
    QString missingText_;
    SegmentedChoice* account_ = nullptr;
    QLineEdit* amount_;
    QrCodeView* code_;
    QWidget* codeCard_;
    QLabel* missing_;
    QLabel* payeeName_;
    QLabel* upiId_;
};

} // namespace dovrenta
