#include "features/payments/application/upi_qr_form.h"

#include "features/payments/application/payment_amount.h"

#include "core/utils/money_format.h"

namespace dovrenta {

namespace {

QString trimmed(const std::optional<QString>& text)
{
    return text.value_or(QString()).trimmed();
}

} // namespace

UpiQrForm::UpiQrForm(PaymentSettings settings, QString note, qint64 startPaise)
    : settings_(std::move(settings))
    , note_(std::move(note))
    , amountText_(paiseText(startPaise))
{ }

bool UpiQrForm::storeConfigured() const
{
    return !trimmed(settings_.storeUpiId).isEmpty() && !trimmed(settings_.storeUpiPayeeName).isEmpty();
}

UpiAccount UpiQrForm::account() const
{
    if (usingStore()) {
        return { trimmed(settings_.storeUpiId), trimmed(settings_.storeUpiPayeeName) };
    }
    return { trimmed(settings_.personalUpiId), trimmed(settings_.personalUpiPayeeName) };
}

std::optional<QString> UpiQrForm::link() const
{
    const UpiAccount payee = account();
    const qint64 paise = paiseOrZero(amountText_);
    if (payee.upiId.isEmpty() || payee.payeeName.isEmpty() || paise <= 0) {
        return std::nullopt;
    }
    return buildUpiUri(note_, payee.payeeName, payee.upiId, paiseToRupees(paise));
}

UpiQrForm billQrForm(const PosBill& bill, PaymentSettings settings)
{
    const double start = bill.balanceDue > 0 ? bill.balanceDue : bill.grandTotal;
    return UpiQrForm(std::move(settings), u"Bill " + bill.billNumber, toPaise(start));
}

} // namespace dovrenta
