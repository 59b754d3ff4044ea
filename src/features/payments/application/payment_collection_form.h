#pragma once

#include "features/orders/data/order_enums.h"
#include "features/pos/data/pos_repository.h"

#include <QList>
#include <QString>

#include <optional>

namespace dovrenta {

class AppTranslations;

// How the money for an order was collected, as the collection sheet returns it.
struct PaymentCollectionResult {
    PaymentCollectionMode mode = PaymentCollectionMode::upi;
    qint64 storePaise = 0;
    qint64 personalPaise = 0;
    std::optional<ExcessResolution> excessResolution;
    std::optional<QString> comment; // trimmed, none when blank
    std::optional<QString> proofPhotoPath;

    bool operator==(const PaymentCollectionResult&) const = default;
};

// What the payment collection sheet holds: the mode, the store and personal
// amounts as typed, the excess resolution, the comment and the proof photo.
// Amounts are compared in whole paise; a text that is not an amount counts as 0.
class PaymentCollectionForm {
public:
    // The store amount starts at the whole order amount, the personal one at 0.
    explicit PaymentCollectionForm(qint64 orderPaise);

    qint64 orderPaise() const { return orderPaise_; }

    PaymentCollectionMode mode() const { return mode_; }
    void setMode(PaymentCollectionMode mode) { mode_ = mode; }
    const QString& storeText() const { return storeText_; }
    void setStoreText(const QString& text) { storeText_ = text; }
    const QString& personalText() const { return personalText_; }
    void setPersonalText(const QString& text) { personalText_ = text; }
    const QString& comment() const { return comment_; }
    void setComment(const QString& text) { comment_ = text; }
    const std::optional<QString>& proofPhotoPath() const { return proofPhotoPath_; }
    void setProofPhotoPath(std::optional<QString> path) { proofPhotoPath_ = std::move(path); }

    // What was collected beyond the order amount; 0 when nothing was.
    qint64 excessPaise() const;
    std::optional<ExcessResolution> excessResolution() const { return resolution_; }
    // Ticking one resolution replaces the other; unticking the chosen one clears it.
    void setResolutionTicked(ExcessResolution resolution, bool ticked);

    // The translation key of the last refused submit, if any; it stays until the next submit.
    const std::optional<QString>& errorKey() const { return errorKey_; }

    // The result when a shortfall or an excess is explained; else none, with the reason in errorKey().
    std::optional<PaymentCollectionResult> submit();

private:
    qint64 orderPaise_;
    PaymentCollectionMode mode_ = PaymentCollectionMode::upi;
    QString storeText_;
    QString personalText_ = QStringLiteral("0");
    QString comment_;
    std::optional<ExcessResolution> resolution_;
    std::optional<QString> proofPhotoPath_;
    std::optional<QString> errorKey_;
};

// The bill payments of one collection: one of `type` per account that
// received money, the store's first, noted "Store account" or "Personal
// account" and the comment after " - ".
QList<PosPaymentRequest> accountPayments(
    const QString& type, qint64 storePaise, qint64 personalPaise, const std::optional<QString>& comment);

// A payment's notes as shown: the account that a collection notes first
// (see `accountPayments`) under its label in the selected language, the rest
// as written. Other notes are shown as written.
QString paymentNoteText(const AppTranslations& texts, const QString& notes);

// The bill payments a collection makes, "upi" or "cash" by its mode.
QList<PosPaymentRequest> billPayments(const PaymentCollectionResult& result);

} // namespace dovrenta
