#include "features/pos/application/pos_table_lock_controller.h"

#include "core/api/app_api_exception.h"
#include "core/realtime/app_realtime_event.h"
#include "core/realtime/app_realtime_service.h"
#include "core/realtime/realtime_providers.h"
#include "core/utils/clock.h"
#include "core/utils/detached.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/data/pos_repository.h"

#include <QRandomGenerator>
#include <QTimer>

#include <chrono>

namespace dovrenta {

namespace {

using namespace std::chrono_literals;

constexpr auto pollInterval = 5s;
constexpr auto heartbeatInterval = 10s;

// What a lock request came to: the lock, the service's refusal, or why the
// service gave no usable answer.
struct LockAnswer {
    std::optional<PosTableLock> lock;
    std::optional<QString> refusal;
    QString failure;
};

QCoro::Task<LockAnswer> requestLock(
    std::shared_ptr<PosRepository> repository, QString tableId, QString sessionId)
{
    try {
        auto locking = repository->lockTable(tableId, sessionId);
        const PosTableLock lock = co_await std::move(locking);
        co_return LockAnswer { .lock = lock };
    } catch (const AppApiException& error) {
        if (error.code() != app_error_code::noUsableAnswer) {
            co_return LockAnswer { .refusal = error.message() };
        }
        co_return LockAnswer { .failure = error.message() };
    } catch (const std::exception& error) {
        co_return LockAnswer { .failure = QString::fromUtf8(error.what()) };
    }
}

} // namespace

std::optional<PosTableLock> PosTableLockState::lockFor(const QString& tableId) const
{
    const auto found = locks.constFind(tableId);
    return tableId.isEmpty() || found == locks.constEnd() ? std::nullopt
                                                          : std::optional<PosTableLock>(*found);
}

bool PosTableLockState::isLockedByOther(const QString& tableId) const
{
    const std::optional<PosTableLock> lock = lockFor(tableId);
    return lock && lock->sessionId != sessionId && ownedTableId != tableId;
}

bool PosTableLockState::isOwned(const QString& tableId) const
{
    if (tableId.isEmpty()) {
        return false;
    }
    if (ownedTableId == tableId) {
        return true;
    }
    const std::optional<PosTableLock> lock = lockFor(tableId);
    return lock && lock->sessionId == sessionId;
}

QString PosTableLockController::makeSessionId()
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const quint32 random = QRandomGenerator::system()->generate();
    return u"pos-" + QString::number(micros) + u'-' + QString::number(random, 16);
}

PosTableLockState PosTableLockController::build()
{
    repository_ = ref().watch(posRepositoryProvider);
    realtime_ = ref().watch(appRealtimeServiceProvider);
    const QMetaObject::Connection events = connect(realtime_.get(), &AppRealtimeService::eventReceived, this,
        [this](const AppRealtimeEvent& event) { handleEvent(event); });
    ref().listen(
        authControllerProvider, [this](const std::optional<AppUser>&, const std::optional<AppUser>& user) {
            if (!user && state().ownedTableId) {
                PosTableLockState next = state();
                next.locks.remove(*next.ownedTableId);
                publishWithoutOwnedTable(std::move(next));
            }
        });
    ref().onDispose([this, events] {
        disconnect(events);
        ++heartbeatGeneration_;
        // The table goes back through the client it was taken with.
        if (const std::optional<QString> owned = state().ownedTableId) {
            detached(unlock(*owned), "Giving a table lock back");
        }
    });
    realtime_->start();
    // Polling starts once the build has published the initial state.
    QTimer::singleShot(
        0, this, [this] { detached(pollEvery5Seconds(lifetime()), "Polling the table locks"); });
    return { .sessionId = makeSessionId() };
}

QCoro::Task<> PosTableLockController::pollEvery5Seconds(Lifetime lifetime)
{
    while (lifetime) {
        // Nothing is asked while nobody is signed in.
        if (ref().read(authControllerProvider)) {
            detached(refresh(), "Polling the table locks");
        }
        auto waiting = Clock::current().sleep(pollInterval);
        co_await std::move(waiting);
    }
}

QCoro::Task<> PosTableLockController::refresh()
{
    const Lifetime lifetime = this->lifetime();
    try {
        auto fetching = repository_->tableLocks();
        const QList<PosTableLock> list = co_await std::move(fetching);
        if (!lifetime) {
            co_return;
        }
        PosTableLockState next = state();
        next.locks.clear();
        for (const PosTableLock& lock : list) {
            next.locks.insert(lock.diningTableId, lock);
        }
        next.conflictTableId.reset();
        if (next.ownedTableId) {
            const std::optional<PosTableLock> ownedLock = next.lockFor(*next.ownedTableId);
            if (!ownedLock || ownedLock->sessionId != next.sessionId) {
                next.conflictTableId = ownedLock ? next.ownedTableId : std::nullopt;
                next.ownedTableId.reset();
            }
        }
        next.isSyncPending = false;
        next.lastError.reset();
        if (next.ownedTableId) {
            setState(std::move(next));
        } else {
            publishWithoutOwnedTable(std::move(next));
        }
    } catch (const std::exception& error) {
        if (!lifetime) {
            co_return;
        }
        PosTableLockState next = state();
        next.isSyncPending = next.ownedTableId.has_value();
        next.lastError = QString::fromUtf8(error.what());
        setState(std::move(next));
    }
}

QCoro::Task<bool> PosTableLockController::acquire(QString tableId)
{
    if (tableId.isEmpty()) {
        co_return true;
    }
    // Only a table this controller took is renewed; a lock of this session that is merely
    // known (a live event arriving after a poll showed the table free) is asked for again.
    if (state().ownedTableId == tableId) {
        auto renewing = heartbeat();
        co_await std::move(renewing);
        co_return true;
    }
    auto taking = take(tableId);
    co_return co_await std::move(taking) == PosTableHold::held;
}

QCoro::Task<PosTableHold> PosTableLockController::take(QString tableId)
{
    if (state().isLockedByOther(tableId)) {
        co_return PosTableHold::refused;
    }
    const Lifetime lifetime = this->lifetime();
    auto requesting = requestLock(repository_, tableId, state().sessionId);
    const LockAnswer answer = co_await std::move(requesting);
    if (!lifetime) {
        co_return PosTableHold::refused;
    }
    if (answer.lock) {
        PosTableLockState next = state();
        next.locks.insert(tableId, *answer.lock);
        next.ownedTableId = tableId;
        next.isSyncPending = false;
        next.conflictTableId.reset();
        next.lastError.reset();
        setState(std::move(next));
        startHeartbeat();
        co_return PosTableHold::held;
    }
    if (!answer.refusal) {
        // Nobody knows who holds the table now: nothing is concluded about it.
        PosTableLockState next = state();
        next.lastError = answer.failure;
        setState(std::move(next));
        co_return PosTableHold::unreachable;
    }
    // Refused: the lock list says who holds the table.
    const std::optional<QString> heldBefore = state().ownedTableId;
    auto refreshing = refresh();
    co_await std::move(refreshing);
    if (!lifetime) {
        co_return PosTableHold::refused;
    }
    PosTableLockState next = state();
    next.conflictTableId = tableId;
    next.lastError = answer.refusal;
    if (heldBefore && *heldBefore != tableId && next.ownedTableId == heldBefore) {
        next.locks.remove(*heldBefore);
        publishWithoutOwnedTable(std::move(next));
        auto unlocking = unlock(*heldBefore);
        co_await std::move(unlocking);
        co_return PosTableHold::refused;
    }
    publishWithoutOwnedTable(std::move(next));
    co_return PosTableHold::refused;
}

QCoro::Task<PosTableHold> PosTableLockController::ensureOwned(QString tableId)
{
    if (state().ownedTableId != tableId) {
        auto taking = take(tableId);
        co_return co_await std::move(taking);
    }
    const Lifetime lifetime = this->lifetime();
    auto renewing = heartbeat();
    co_await std::move(renewing);
    if (!lifetime || state().ownedTableId != tableId) {
        co_return PosTableHold::refused;
    }
    co_return state().isSyncPending ? PosTableHold::unreachable : PosTableHold::held;
}

QCoro::Task<> PosTableLockController::heartbeat()
{
    const std::optional<QString> owned = state().ownedTableId;
    if (!owned) {
        co_return;
    }
    const Lifetime lifetime = this->lifetime();
    auto requesting = requestLock(repository_, *owned, state().sessionId);
    const LockAnswer answer = co_await std::move(requesting);
    // A table given back meanwhile stays given back.
    if (!lifetime || state().ownedTableId != owned) {
        co_return;
    }
    PosTableLockState next = state();
    if (answer.lock) {
        next.locks.insert(*owned, *answer.lock);
        next.isSyncPending = false;
        next.lastError.reset();
        setState(std::move(next));
        co_return;
    }
    next.lastError = answer.refusal ? answer.refusal : std::optional(answer.failure);
    if (!answer.refusal) {
        next.isSyncPending = true;
        setState(std::move(next));
        co_return;
    }
    // The service refused the renewal: this session's lock is not to be counted on any more.
    if (const std::optional<PosTableLock> known = next.lockFor(*owned);
        known && known->sessionId == next.sessionId) {
        next.locks.remove(*owned);
    }
    next.conflictTableId = owned;
    publishWithoutOwnedTable(std::move(next));
}

QCoro::Task<> PosTableLockController::release(std::optional<QString> tableId)
{
    const QString table = tableId.value_or(state().ownedTableId.value_or(QString()));
    if (table.isEmpty()) {
        co_return;
    }
    PosTableLockState next = state();
    next.locks.remove(table);
    if (next.ownedTableId == table) {
        next.conflictTableId.reset();
        publishWithoutOwnedTable(std::move(next));
    } else {
        setState(std::move(next));
    }
    auto unlocking = unlock(table);
    co_await std::move(unlocking);
}

QCoro::Task<> PosTableLockController::unlock(QString tableId)
{
    // Kept for the request: the controller may be replaced while it runs.
    const std::shared_ptr<PosRepository> repository = repository_;
    try {
        auto unlocking = repository->unlockTable(tableId, state().sessionId);
        co_await std::move(unlocking);
    } catch (const std::exception&) {
        // The service lets an unrenewed lock expire.
    }
}

void PosTableLockController::hydrate(const QList<PosTableLock>& locks)
{
    if (locks.isEmpty()) {
        return;
    }
    PosTableLockState next = state();
    for (const PosTableLock& lock : locks) {
        next.locks.insert(lock.diningTableId, lock);
    }
    setState(std::move(next));
}

void PosTableLockController::handleEvent(const AppRealtimeEvent& event)
{
    if (!event.event.startsWith(u"table.")) {
        return;
    }
    const QString tableId = json::readText(event.data, "dining_table_id");
    if (tableId.isEmpty()) {
        return;
    }
    const Json* lockValue = json::present(event.data, "lock");
    const std::optional<PosTableLock> lock
        = lockValue ? std::optional<PosTableLock>(PosTableLock::fromJson(*lockValue)) : std::nullopt;
    PosTableLockState next = state();
    const bool begins = event.event == u"table.locked" || event.event == u"table.lock_refreshed";
    const bool expired = event.event == u"table.lock_expired";
    if (!begins && !expired && event.event != u"table.unlocked") {
        return;
    }
    // The live channel may lag behind this device's own requests: a table given back and taken
    // again at once hears of its first lock afterwards. Only events of the lock this device holds
    // speak for the table it holds, and the end of a lock already replaced ends nothing.
    const std::optional<PosTableLock> known = next.lockFor(tableId);
    const bool ofAnotherLock = lock && known && !lock->id.isEmpty() && lock->id != known->id;
    if (ofAnotherLock && (next.ownedTableId == tableId || !begins)) {
        return;
    }
    if (begins) {
        if (lock && !lock->diningTableId.isEmpty()) {
            next.locks.insert(lock->diningTableId, *lock);
            setState(std::move(next));
        }
        return;
    }
    next.locks.remove(tableId);
    if (next.ownedTableId == tableId) {
        next.conflictTableId = expired ? std::optional<QString>(tableId) : std::nullopt;
        publishWithoutOwnedTable(std::move(next));
    } else {
        setState(std::move(next));
    }
}

void PosTableLockController::publishWithoutOwnedTable(PosTableLockState next)
{
    next.ownedTableId.reset();
    next.isSyncPending = false;
    stopHeartbeat();
    setState(std::move(next));
}

void PosTableLockController::startHeartbeat()
{
    const quint64 generation = ++heartbeatGeneration_;
    detached(heartbeatEvery10Seconds(lifetime(), generation), "Renewing the table lock");
}

void PosTableLockController::stopHeartbeat()
{
    ++heartbeatGeneration_;
}

QCoro::Task<> PosTableLockController::heartbeatEvery10Seconds(Lifetime lifetime, quint64 generation)
{
    for (;;) {
        auto waiting = Clock::current().sleep(heartbeatInterval);
        co_await std::move(waiting);
        if (!lifetime || heartbeatGeneration_ != generation) {
            co_return;
        }
        // A tick, as of a periodic timer: a slow renewal does not delay the next one.
        detached(heartbeat(), "Renewing the table lock");
    }
}

const NotifierProvider<PosTableLockController> posTableLockControllerProvider {
    "posTableLockControllerProvider"
};

} // namespace dovrenta
