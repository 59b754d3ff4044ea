#include "features/payments/application/payment_collection_form.h"

#include "core/localization/app_translations.h"
#include "features/payments/application/payment_amount.h"

namespace dovrenta {

namespace {

// The note a collection gives a payment per account, with its label's key
// and English text. Bills keep these notes as written, in English.
struct AccountNote {
    QLatin1StringView note;
    const char* key;
    const char* english;
};
constexpr AccountNote storeAccount { QLatin1StringView("Store account"), "payment.store_account",
    "Store Account" };
constexpr AccountNote personalAccount { QLatin1StringView("Personal account"), "payment.personal_account",
    "Personal Account" };

} // namespace

PaymentCollectionForm::PaymentCollectionForm(qint64 orderPaise)
    : orderPaise_(orderPaise)
    , storeText_(paiseText(orderPaise))
{ }

qint64 PaymentCollectionForm::excessPaise() const
{
    return std::max<qint64>(0, paiseOrZero(storeText_) + paiseOrZero(personalText_) - orderPaise_);
}

void PaymentCollectionForm::setResolutionTicked(ExcessResolution resolution, bool ticked)
{
    if (ticked) {
        resolution_ = resolution;
    } else if (resolution_ == resolution) {
        resolution_.reset();
    }
}

std::optional<PaymentCollectionResult> PaymentCollectionForm::submit()
{
    const qint64 store = paiseOrZero(storeText_);
    const qint64 personal = paiseOrZero(personalText_);
    const QString comment = comment_.trimmed();
    errorKey_.reset();
    if (comment.isEmpty() && store + personal < orderPaise_) {
        errorKey_ = QStringLiteral("payment.error.short_comment");
    } else if (comment.isEmpty() && store + personal > orderPaise_ && !resolution_) {
        errorKey_ = QStringLiteral("payment.error.excess_resolution");
    }
    if (errorKey_) {
        return std::nullopt;
    }
    return PaymentCollectionResult { mode_, store, personal, resolution_,
        comment.isEmpty() ? std::nullopt : std::optional(comment), proofPhotoPath_ };
}

QList<PosPaymentRequest> accountPayments(
    const QString& type, qint64 storePaise, qint64 personalPaise, const std::optional<QString>& comment)
{
    const QString suffix = comment ? u" - " + *comment : QString();
    QList<PosPaymentRequest> payments;
    const std::pair<qint64, AccountNote> accounts[]
        = { { storePaise, storeAccount }, { personalPaise, personalAccount } };
    for (const auto& [paise, account] : accounts) {
        if (paise > 0) {
            payments.append({ type, paiseToRupees(paise), account.note + suffix });
        }
    }
    return payments;
}

QString paymentNoteText(const AppTranslations& texts, const QString& notes)
{
    for (const AccountNote& account : { storeAccount, personalAccount }) {
        if (notes == account.note || notes.startsWith(account.note + u" - ")) {
            return texts.t(account.key, account.english) + notes.mid(account.note.size());
        }
    }
    return notes;
}

QList<PosPaymentRequest> billPayments(const PaymentCollectionResult& result)
{
    return accountPayments(
        paymentCollectionModeWireValue(result.mode), result.storePaise, result.personalPaise, result.comment);
}

} // namespace dovrenta
