#pragma once

#include "core/state/providers.h"
#include "features/payments/application/payment_sheets.h"
#include "features/payments/application/upi_qr_form.h"
#include "shared/widgets/dialogs.h"

#include <QPointer>
#include <QWidget>

namespace dovrenta {

// The payment sheets as the theme's bottom sheets over the window of
// `context`, through the run's dialogs; each answers none once the context is gone.
class WidgetPaymentSheets final : public PaymentSheets {
public:
    WidgetPaymentSheets(ProviderContainer& container, QPointer<QWidget> context);

    QCoro::Task<std::optional<PaymentCollectionResult>> collectOrderPayment(DeliveryOrder order,
        std::shared_ptr<const LatestPaymentSettings> settings, PaymentCollectionUse use) override;
    QCoro::Task<> showOrderQr(DeliveryOrder order, PaymentSettings settings) override;
    QCoro::Task<> showBillQr(PosBill bill, PaymentSettings settings) override;
    QCoro::Task<std::optional<BillPaymentResult>> collectBillPayment(
        PosBill bill, PaymentSettings settings) override;
    QCoro::Task<std::optional<PosPaymentRequest>> editPayment(PosBill bill, PosBillPayment payment) override;

private:
    QCoro::Task<> showQr(UpiQrForm form, QString title, std::optional<QString> subtitle, QString missing,
        std::optional<ConfirmationTexts> help);

    ProviderContainer& container_;
    QPointer<QWidget> context_;
};

} // namespace dovrenta
