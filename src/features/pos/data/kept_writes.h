#pragma once

#include "core/state/providers.h"
#include "features/pos/data/kept_request.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace dovrenta {

class ApiClient;
class LocalDatabase;

// What a kept write came to. A refusal of the service is not an outcome: the
// client shows it, and it passes on as the client's AppApiException. An end
// that leaves the outcome open is shown by the caller, never as a failure.
struct KeptWriteOutcome {
    enum class Kind {
        // The service answered: `data` as it answered.
        answered,
        // Sent, and its answer did not come or could not be read: it may have
        // been applied, and waits under its key.
        unanswered,
        // Not sent: the local store could not keep it, or could not be read.
        notSent,
        // Not sent: the write that waited under the name may be sent again only
        // by its sender, or by nobody (its key forgotten, its clock wrong). It
        // is dropped: the caller says that what the service holds is to be
        // checked, and the next send goes as a new write.
        untold,
    };

    Kind kind = Kind::notSent;
    Json data;
    // The write that went (`answered`, `unanswered`) or waits (`untold`).
    std::optional<KeptRequest> request;
};

// Writes of the point of sale that make or remove something (an order or its
// update with their kitchen tickets, a bill, a discard, a payment's removal)
// so that the service applies each once, whatever answer is lost, whoever
// presses again and whether the till was closed meanwhile. Each goes under a
// name (what it is for: "order", "bill.<order id>"); before it leaves, its
// request, body and key are kept under that name in the local store, and
// while they are kept, a send under that name sends them again, whatever the
// caller would send now. They are dropped once the answer is read (data, or
// a refusal); a refusal of a request sent again that is about the session or
// the member's rights (401, 403) leaves it waiting.
class KeptWrites : public std::enable_shared_from_this<KeptWrites> {
public:
    // `member`: who is signed in, in whose session writes go.
    KeptWrites(std::shared_ptr<ApiClient> api, std::shared_ptr<LocalDatabase> database,
        std::optional<QueueOwner> member);

    // Sends the write kept under `name`, else keeps `request` under it and sends it.
    QCoro::Task<KeptWriteOutcome> send(QString name, KeptRequest request) const;
    // Sends the write kept under `name` again, when its sender may; none when nothing waits.
    QCoro::Task<std::optional<KeptWriteOutcome>> sendWaiting(QString name) const;
    // The write that waits under `name`; none when nothing waits. Throws
    // sql::Error when the store cannot be read.
    QCoro::Task<std::optional<KeptRequest>> waiting(QString name) const;
    // Drops the write kept under `name`: what the service holds was read instead.
    QCoro::Task<> forget(QString name) const;

    const std::optional<QueueOwner>& member() const { return member_; }

private:
    QCoro::Task<KeptWriteOutcome> deliver(QString name, KeptRequest request, bool again) const;
    // Whether the write is in the local store now.
    QCoro::Task<bool> keep(QString name, KeptRequest request) const;

    std::shared_ptr<ApiClient> api_;
    std::shared_ptr<LocalDatabase> database_;
    std::optional<QueueOwner> member_;
};

// The name the till's order send (Send KOT, Update KOT) is kept under: one at a time.
inline constexpr const char* orderWriteName = "order";

// Over the API client, the current local database and the signed-in member.
extern const Provider<std::shared_ptr<KeptWrites>> keptWritesProvider;

} // namespace dovrenta
