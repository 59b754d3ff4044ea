#pragma once

#include "features/orders/data/delivery_order.h"
#include "features/payments/application/bill_payment_forms.h"
#include "features/payments/application/payment_collection_form.h"
#include "features/payments/data/payment_settings.h"
#include "features/pos/data/pos_bill_records.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace dovrenta {

// What the payment collection sheet is opened for: an order delivered at the
// door, or a bill paid at the counter.
enum class PaymentCollectionUse { delivery, bill };

// Payment settings that may be read again while a sheet is open: the sheet
// starts from the copy stored on this device and takes the service's copy
// when it comes, so that no sheet waits on the line.
class LatestPaymentSettings {
public:
    explicit LatestPaymentSettings(PaymentSettings settings)
        : settings_(std::move(settings))
    { }

    const PaymentSettings& current() const { return settings_; }
    void update(PaymentSettings settings) { settings_ = std::move(settings); }

private:
    PaymentSettings settings_;
};

// The payment sheets, each awaitable until it closes: the ones that collect
// give what was entered, or none when the sheet was closed without it. They
// record nothing; their callers send what they return.
class PaymentSheets {
public:
    virtual ~PaymentSheets() = default;

    // How the money of `order` (its order amount) was collected, for `use`;
    // the sheet shows the order's QR with the settings current at the time.
    virtual QCoro::Task<std::optional<PaymentCollectionResult>> collectOrderPayment(
        DeliveryOrder order, std::shared_ptr<const LatestPaymentSettings> settings, PaymentCollectionUse use)
        = 0;
    // The UPI QR of an order, starting at its amount.
    virtual QCoro::Task<> showOrderQr(DeliveryOrder order, PaymentSettings settings) = 0;
    // The UPI QR of a bill, starting at its balance due.
    virtual QCoro::Task<> showBillQr(PosBill bill, PaymentSettings settings) = 0;
    // A payment collected for a bill.
    virtual QCoro::Task<std::optional<BillPaymentResult>> collectBillPayment(
        PosBill bill, PaymentSettings settings)
        = 0;
    // The change to one recorded payment of `bill`.
    virtual QCoro::Task<std::optional<PosPaymentRequest>> editPayment(PosBill bill, PosBillPayment payment)
        = 0;
};

} // namespace dovrenta
