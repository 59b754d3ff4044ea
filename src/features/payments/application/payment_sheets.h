#pragma once

#include "features/orders/data/delivery_order.h"
#include "features/payments/application/bill_payment_forms.h"
#include "features/payments/application/payment_collection_form.h"
#include "features/payments/data/payment_settings.h"
#include "features/pos/data/pos_bill_records.h"

#include <QCoroTask>

#include <optional>

namespace dovrenta {

// What the payment collection sheet is opened for: an order delivered at the
// door, or a bill paid at the counter.
enum class PaymentCollectionUse { delivery, bill };

// The payment sheets, each awaitable until it closes: the ones that collect
// give what was entered, or none when the sheet was closed without it. They
// record nothing; their callers send what they return.
class PaymentSheets {
public:
    virtual ~PaymentSheets() = default;

    // How the money of `order` (its order amount) was collected, for `use`.
    virtual QCoro::Task<std::optional<PaymentCollectionResult>> collectOrderPayment(
        DeliveryOrder order, PaymentSettings settings, PaymentCollectionUse use)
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
