#pragma once

#include "core/state/providers.h"
#include "features/pos/data/pos_repository.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

namespace dovrenta {

class LocalDatabase;

// Payments sent on a bill whose answer has not been read: the key they went
// with and the request body that key was made for.
struct UnansweredPayment {
    QString billId;
    QByteArray key;
    Json body;

    // What its payments add up to, in paise.
    qint64 paise() const;

    bool operator==(const UnansweredPayment&) const = default;
};

// Settles bills so that the service applies each payment once. Payments get a
// key of their own, kept in the local store under their bill together with
// the exact body it is sent with, before they go. The key is dropped once the
// service's answer to it is read (the bill, or a refusal); after no answer,
// a 5xx, 408 or 429 it stays, and the bill takes no other payment until the
// same body is sent again under that key and the service answers it (the
// service answers a key it has seen with its first answer). What became of a
// payment is only ever learnt from the answer to its own key.
class BillSettlement : public std::enable_shared_from_this<BillSettlement> {
public:
    BillSettlement(std::shared_ptr<PosRepository> repository, std::shared_ptr<LocalDatabase> database);

    // Sends the payments (PosRepository::settleBill). The bill as the service
    // answered them; none when their answer did not come, or when earlier
    // payments on the bill still wait for theirs (these are then not sent):
    // unansweredOn names what waits. A refusal passes on.
    QCoro::Task<std::optional<PosBill>> settle(PosBill bill, QList<PosPaymentRequest> payments) const;
    // Sends the payments that wait on the bill again, as they were first sent.
    // The bill as the service answered them; none while their answer still
    // does not come, or when nothing waits. A refusal passes on.
    QCoro::Task<std::optional<PosBill>> sendAgain(QString billId) const;
    // What waits for its answer on these bills; nothing when the local store cannot tell.
    QCoro::Task<QList<UnansweredPayment>> unansweredOn(QStringList billIds) const;

private:
    // Sends the kept payment and drops it once its answer is read.
    QCoro::Task<std::optional<PosBill>> send(PosBill bill, UnansweredPayment payment) const;
    QCoro::Task<> keep(UnansweredPayment payment) const;
    QCoro::Task<> forget(QString billId) const;

    std::shared_ptr<PosRepository> repository_;
    std::shared_ptr<LocalDatabase> database_;
};

// Over the POS repository and the current local database.
extern const Provider<std::shared_ptr<BillSettlement>> billSettlementProvider;

} // namespace dovrenta
