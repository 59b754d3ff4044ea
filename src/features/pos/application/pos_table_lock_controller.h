#pragma once

#include "core/state/providers.h"
#include "features/pos/data/pos_records.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace dovrenta {

class AppRealtimeService;
struct AppRealtimeEvent;
class PosRepository;

// This installation's view of the table locks of its restaurant.
struct PosTableLockState {
    QHash<QString, PosTableLock> locks; // by dining table id
    std::optional<QString> ownedTableId; // the table whose lock this installation holds and renews
    QString sessionId;
    // The owned lock is not confirmed: the last poll failed while a table was
    // owned, or its last lock request failed other than through the service.
    bool isSyncPending = false;
    // A table another session holds, or whose own lock expired.
    std::optional<QString> conflictTableId;
    std::optional<QString> lastError;

    std::optional<PosTableLock> lockFor(const QString& tableId) const;
    bool isLockedByOther(const QString& tableId) const;
    bool isOwned(const QString& tableId) const;

    bool operator==(const PosTableLockState&) const = default;
};

// What a request for a table's lock came to.
enum class PosTableHold {
    held,
    refused, // another session holds the table, or the service refused the lock
    unreachable, // the service could not be reached: nobody knows who holds the table
};

// Keeps the table locks in step with the service and the other devices: polls
// the lock list every 5 s for the rest of the run (asking nothing while nobody
// is signed in), follows the live "table.*" events, takes and renews (every
// 10 s) the lock of the table the POS works on and gives it back. The service judges who holds a lock; this
// only mirrors and asks. Lock requests are silent: the screens read the state and report in their own words.
// A new tenant makes a new controller with a new session; the old one stops and gives its table back. On
// sign-out the owned table is given up and its renewal stops.
class PosTableLockController : public Notifier<PosTableLockState> {
public:
    PosTableLockState build() override;

    // Whether the POS may use the table; asks the service unless the answer is known.
    QCoro::Task<bool> acquire(QString tableId);
    // Whether the table is still this installation's, renewing its lock (or
    // asking for it when this controller does not hold it).
    QCoro::Task<PosTableHold> ensureOwned(QString tableId);
    QCoro::Task<> heartbeat();
    QCoro::Task<> refresh();
    // Gives the table's lock back (the owned table's without an id); the unlock
    // is sent even for a table not owned, and its failure is ignored.
    QCoro::Task<> release(std::optional<QString> tableId = std::nullopt);
    // Merges locks (as the POS bootstrap brings them) without removing any.
    void hydrate(const QList<PosTableLock>& locks);

    // "pos-<microseconds since the epoch>-<random 32-bit number in hex>".
    static QString makeSessionId();

private:
    // Asks the service for a table this controller does not hold. A refusal
    // gives the table held until then back to the service.
    QCoro::Task<PosTableHold> take(QString tableId);
    void handleEvent(const AppRealtimeEvent& event);
    // Publishes `next` with no owned table, stopping the renewal.
    void publishWithoutOwnedTable(PosTableLockState next);
    void startHeartbeat();
    void stopHeartbeat();
    QCoro::Task<> pollEvery5Seconds(Lifetime lifetime);
    QCoro::Task<> heartbeatEvery10Seconds(Lifetime lifetime, quint64 generation);
    QCoro::Task<> unlock(QString tableId);

    std::shared_ptr<PosRepository> repository_;
    std::shared_ptr<AppRealtimeService> realtime_;
    // Each start of the renewal ends the loops of the earlier ones.
    quint64 heartbeatGeneration_ = 0;
};

extern const NotifierProvider<PosTableLockController> posTableLockControllerProvider;

} // namespace dovrenta
