#pragma once

#include "sandbox_reply.h"
#include "sandbox_request.h"
#include "sandbox_sessions.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>

namespace dovrenta::sandbox {

// The "Idempotency-Key" header as the service honours it: a request of a
// signed-in member of staff that repeats a key is not applied again but gets
// the first answer to that key, with the same status and body. Keys are kept
// per restaurant and member of staff, for `lifetime` and at most `capacity` of
// them (the oldest go first). A key sent again with another method, path,
// query or body is refused. An answer of 500 or above is not kept, so that
// the request may be tried again.
class IdempotencyKeys {
public:
    static constexpr std::chrono::seconds defaultLifetime { 24 * 3600 };
    static constexpr qsizetype defaultCapacity = 10000;

    explicit IdempotencyKeys(const SandboxSessions& sessions, std::chrono::seconds lifetime = defaultLifetime,
        qsizetype capacity = defaultCapacity);

    // The kept answer to the request's key, else what `answer` gives.
    SandboxReply answer(const SandboxRequest& request, const std::function<SandboxReply()>& answer);

private:
    struct Kept {
        QByteArray requestHash;
        SandboxReply reply;
        QDateTime keptAt;
    };
    // One caller's keys, and the order in which they were kept.
    struct CallerKeys {
        QHash<QByteArray, Kept> byKey;
        std::deque<QByteArray> order;
    };

    void forgetOld(CallerKeys& keys, const QDateTime& now) const;

    const SandboxSessions& sessions_;
    std::chrono::seconds lifetime_;
    qsizetype capacity_;
    QHash<QString, CallerKeys> callers_; // by tenant id and staff id
};

} // namespace dovrenta::sandbox
