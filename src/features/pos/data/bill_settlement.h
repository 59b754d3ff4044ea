#pragma once

#include "core/offline/offline_queue_notes.h"
#include "core/state/providers.h"
#include "features/pos/data/kept_request.h"
#include "features/pos/data/pos_repository.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace dovrenta {

class LocalDatabase;

// How the outcome of a payment whose answer did not come is learnt in a
// session (as KeptRequestCheck says): the bill's payments are what is read.
enum class WaitingPaymentCheck {
    // This session sends it again.
    sendAgain,
    // Its sender may send it again in their own session; here the bill is read.
    sendAgainBySender,
    // Nobody may send it again (its key is forgotten, or its sender is not
    // known); the bill is read.
    readBill,
};

// A payment sent on a bill whose answer has not been read: the key it went
// with, the request body that key was made for, who sent it and when.
struct UnansweredPayment {
    QString billId;
    QByteArray key;
    Json body;
    // The member of staff in whose session it went; none when not known (kept
    // by an earlier version, or unreadable).
    std::optional<QueueOwner> sender;
    // When it was first sent, from when the service keeps its key; invalid when not known.
    QDateTime sentAt;
    // How its outcome is learnt in the session that read it from the local store.
    WaitingPaymentCheck check = WaitingPaymentCheck::readBill;
    // The ids of the payments the bill held when it was sent; none when not
    // known (the bill as the till had it did not list all it was paid).
    std::optional<QStringList> paymentsBefore;

    // What its payments add up to, in paise; none when its body cannot be read.
    std::optional<qint64> paise() const;
    // Whether `bill`, as the service holds it, lists this payment: beside the
    // payments it held before, one of each type and amount that was sent.
    bool isListedOn(const PosBill& bill) const;

    bool operator==(const UnansweredPayment&) const = default;
};

// What a settlement came to. A refusal of the service is not an outcome: it
// passes on as the client's AppApiException.
struct SettlementOutcome {
    enum class Kind {
        // The service answered the payments: `bill` as it answered.
        answered,
        // Sent, and their answer did not come or could not be read: they may
        // have gone through, and wait under their key.
        unanswered,
        // Not sent: a payment on the bill waits for its answer.
        heldBack,
        // Not sent: the local store could not keep their key, or could not
        // tell whether a payment waits on the bill.
        notSent,
        // The payment that waited was settled by reading the bill: `bill` as
        // the service holds it, its payments showing whether it was taken.
        readBill,
        // Nothing waited on the bill.
        nothingWaited,
    };

    Kind kind = Kind::notSent;
    std::optional<PosBill> bill;

    bool operator==(const SettlementOutcome&) const = default;
};

// Settles bills so that the service applies each payment once. Payments get a
// key of their own, kept in the local store under their bill together with
// the exact body it is sent with, the member who sends it and the time,
// before they go: a payment whose key cannot be kept is not sent. The key is
// dropped once the service's answer to it is read (the bill, or a refusal);
// after no answer, an answer that cannot be read, a 5xx, 408 or 429 it stays,
// and a refusal of it sent again (an ended session) settles it only through
// the bill's payments, and the bill takes no other payment until its outcome is known. That is
// learnt from the answer to the same body sent again under that key (the
// service answers a key it has seen with its first answer), which only the
// member who sent it does, and only while the service keeps the key;
// otherwise from the bill's payments as the service holds them.
class BillSettlement : public std::enable_shared_from_this<BillSettlement> {
public:
    // `member`: who is signed in, in whose session payments go.
    BillSettlement(std::shared_ptr<PosRepository> repository, std::shared_ptr<LocalDatabase> database,
        std::optional<QueueOwner> member);

    // Sends the payments (PosRepository::settleBill) unless a payment waits
    // on the bill or the local store fails.
    QCoro::Task<SettlementOutcome> settle(PosBill bill, QList<PosPaymentRequest> payments) const;
    // Learns what became of the payment that waits on the bill, as its check
    // says: sends it again as it was first sent, or reads the bill (the
    // payment is then forgotten: the bill's payments tell whether it was taken).
    // It throws only when neither told, and the payment still waits.
    QCoro::Task<SettlementOutcome> settleWaiting(QString billId) const;
    // What waits for its answer on these bills, each with its check for the
    // member now; none when the local store cannot be read.
    QCoro::Task<std::optional<QList<UnansweredPayment>>> unansweredOn(QStringList billIds) const;

private:
    // Sends the kept payment and drops it once its answer is read. A refusal
    // of the first send is its answer; one of a send `again` is not, and
    // the bill is read instead.
    QCoro::Task<SettlementOutcome> send(PosBill bill, UnansweredPayment payment, bool again) const;
    // Settles the waiting payment by the bill's payments; a failed read leaves it waiting.
    QCoro::Task<SettlementOutcome> readBill(QString billId) const;
    // Whether the payment is in the local store now.
    QCoro::Task<bool> keep(UnansweredPayment payment) const;
    QCoro::Task<> forget(QString billId) const;
    WaitingPaymentCheck checkOf(const UnansweredPayment& payment) const;

    std::shared_ptr<PosRepository> repository_;
    std::shared_ptr<LocalDatabase> database_;
    std::optional<QueueOwner> member_;
};

// Over the POS repository, the current local database and the signed-in member.
extern const Provider<std::shared_ptr<BillSettlement>> billSettlementProvider;

// The payments that wait for their answer on one bill, read from the local
// store; it fails when the store cannot be read. Whoever changes them
// invalidates it.
extern const FutureFamily<QString, QList<UnansweredPayment>> unansweredPaymentsProvider;

} // namespace dovrenta
