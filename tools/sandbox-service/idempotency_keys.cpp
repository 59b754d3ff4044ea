/*
 * Replays the first reply when a signed-in member repeats an idempotency key, and otherwise runs
 * the given action. Each caller has a hash of kept replies and a queue of the same keys, oldest
 * first, which must change together.
 */
#include "idempotency_keys.h"

#include "core/utils/clock.h"

#include <QCryptographicHash>

namespace dovrenta::sandbox {

namespace {

QByteArray requestHash(const SandboxRequest& request)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The line breaks keep path "/a" with query "b" apart from path "/ab" without one.
    for (const QByteArray& part :
        { request.method, request.path.toUtf8(), request.query.toString().toUtf8() }) {
        hash.addData(part);
        hash.addData(QByteArrayView("\n", 1));
    }
    hash.addData(request.body);
    return hash.result();
}

} // namespace

IdempotencyKeys::IdempotencyKeys(
    const SandboxSessions& sessions, std::chrono::seconds lifetime, qsizetype capacity)
    : sessions_(sessions)
    , lifetime_(lifetime)
    , capacity_(capacity)
{ }

SandboxReply IdempotencyKeys::answer(
    const SandboxRequest& request, const std::function<SandboxReply()>& answer)
{
    const QByteArray key = request.header("Idempotency-Key").value_or(QByteArray());
    const SandboxCaller caller = key.isEmpty() ? SandboxCaller {} : sessions_.callerOf(request);
    // Without a key or a signed-in member the action simply runs and nothing is kept.
    if (caller.staff == nullptr) {
        return answer();
    }
    CallerKeys& keys = callers_[caller.tenant->id + u'/' + caller.staff->id];
    const QDateTime now = Clock::current().now();
    forgetOld(keys, now);
    const QByteArray hash = requestHash(request);
    if (const auto kept = keys.byKey.constFind(key); kept != keys.byKey.cend()) {
        if (kept->requestHash != hash) {
            return invalidField("Idempotency-Key",
                QStringLiteral("This idempotency key was already used for another request."));
        }
        return kept->reply;
    }
    SandboxReply reply = answer();
    // Refusals such as 404 or 422 are kept as well and repeated for the same key.
    if (reply.status < 500) {
        keys.byKey.insert(key, Kept { hash, reply, now });
        keys.order.push_back(key);
        forgetOld(keys, now);
    }
    return reply;
}

void IdempotencyKeys::forgetOld(CallerKeys& keys, const QDateTime& now) const
{
    const QDateTime oldestKept = now.addSecs(-lifetime_.count());
    while (!keys.order.empty()) {
        const auto oldest = keys.byKey.constFind(keys.order.front());
        // The front is the oldest, so the first key that is fresh and within capacity ends the
        // search. One kept exactly `lifetime` ago goes.
        if (qsizetype(keys.order.size()) <= capacity_ && oldest->keptAt > oldestKept) {
            return;
        }
        keys.byKey.erase(oldest);
        keys.order.pop_front();
    }
}

} // namespace dovrenta::sandbox
