#pragma once

#include "features/payments/data/payment_settings.h"
#include "features/pos/data/pos_bill_records.h"
#include "features/pos/data/pos_repository.h"

#include <QList>
#include <QString>

#include <optional>

namespace dovrenta {

// A payment's type as the sheets choose it: "online" is "upi", "credit" is
// "card", anything else stays as it is.
QString normalizedPaymentType(const QString& type);

// What the bill payment sheet returns: the type ("cash", "upi" or "card"),
// the parts paid to the store's and to the collector's own account, and the
// trimmed comment (none when blank).
struct BillPaymentResult {
    QString paymentType;
    qint64 storePaise = 0;
    qint64 personalPaise = 0;
    std::optional<QString> comment;

    bool operator==(const BillPaymentResult&) const = default;
};

// The bill payments a result makes, the store's part first.
QList<PosPaymentRequest> billPayments(const BillPaymentResult& result);

// What the bill payment sheet holds: the type, the two amounts as typed (the
// store's starting at the balance due) and the comment. Amounts are whole
// paise; a text that is not an amount counts as 0.
class BillPaymentForm {
public:
    BillPaymentForm(PosBill bill, PaymentSettings settings);

    const PosBill& bill() const { return bill_; }
    const QString& paymentType() const { return type_; }
    void setPaymentType(const QString& type) { type_ = type; }
    const QString& storeText() const { return storeText_; }
    void setStoreText(const QString& text) { storeText_ = text; }
    const QString& personalText() const { return personalText_; }
    void setPersonalText(const QString& text) { personalText_ = text; }
    const QString& comment() const { return comment_; }
    void setComment(const QString& text) { comment_ = text; }

    // The translation key of the last refused submit or QR, if any.
    const std::optional<QString>& errorKey() const { return errorKey_; }

    // The result when anything at all was collected; else none, with the reason in errorKey().
    std::optional<BillPaymentResult> submit();

    // The UPI link for the store amount (the balance due while it is 0), paid
    // to one complete account; none, with the reason in errorKey(), without one.
    std::optional<QString> qrLink();

private:
    PosBill bill_;
    PaymentSettings settings_;
    QString type_ = QStringLiteral("upi");
    QString storeText_;
    QString personalText_ = QStringLiteral("0");
    QString comment_;
    std::optional<QString> errorKey_;
};

// What the payment edit sheet holds: the type, the amount (starting exactly
// at the payment's) and the notes.
class PaymentEditForm {
public:
    explicit PaymentEditForm(const PosBillPayment& payment);

    const QString& paymentType() const { return type_; }
    void setPaymentType(const QString& type) { type_ = type; }
    const QString& amountText() const { return amountText_; }
    void setAmountText(const QString& text) { amountText_ = text; }
    const QString& notes() const { return notes_; }
    void setNotes(const QString& text) { notes_ = text; }
    const std::optional<QString>& errorKey() const { return errorKey_; }

    // The change to send when the amount is above 0 (notes trimmed, none when blank).
    std::optional<PosPaymentRequest> submit();

private:
    QString type_;
    QString amountText_;
    QString notes_;
    std::optional<QString> errorKey_;
};

} // namespace dovrenta
