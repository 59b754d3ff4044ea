#pragma once

#include "core/state/providers.h"
#include "features/pos/data/pos_repository.h"

#include <QCoroTask>
#include <QList>

#include <memory>
#include <optional>

namespace dovrenta {

class LocalDatabase;

// Settles bills so that the service applies each payment once: a payment keeps
// one Idempotency-Key from its first press until its answer is read, across
// tries and restarts. The key waits in the local settings under its bill, with
// the payments it was made for: the same payments sent again on that bill go
// with it, other payments get a key of their own.
class BillSettlement : public std::enable_shared_from_this<BillSettlement> {
public:
    BillSettlement(std::shared_ptr<PosRepository> repository, std::shared_ptr<LocalDatabase> database);

    // Sends the payments (PosRepository::settleBillWithPayments) under their
    // key. Once an answer is read, the bill or a refusal, the key is dropped.
    // Without one (code 900) the bill is read again: when its paid total grew
    // by the payments since `bill`, they were applied and the bill read is
    // the answer; else the failure passes on and the key stays for the next
    // try. Other failures pass on.
    QCoro::Task<PosBill> settle(PosBill bill, QList<PosPaymentRequest> payments) const;

private:
    // The bill as the service has it now when its paid total is `paise` above `before`'s.
    QCoro::Task<std::optional<PosBill>> appliedSince(PosBill before, qint64 paise) const;
    // The key kept for these payments on the bill, else a new one, kept before it is used.
    QCoro::Task<QByteArray> keyFor(QString billId, Json payments) const;
    QCoro::Task<> forget(QString billId) const;

    std::shared_ptr<PosRepository> repository_;
    std::shared_ptr<LocalDatabase> database_;
};

// Over the POS repository and the current local database.
extern const Provider<std::shared_ptr<BillSettlement>> billSettlementProvider;

} // namespace dovrenta
