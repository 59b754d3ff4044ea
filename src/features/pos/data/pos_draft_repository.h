#pragma once

#include "core/api/single_flight.h"
#include "core/state/providers.h"
#include "core/state/stream.h"
#include "features/pos/data/pos_draft.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace dovrenta {

class ApiClient;
class LocalDatabase;

// The drafts of the point of sale: every save lands in local_pos_drafts first
// and is then sent to "/pos/drafts", whose copy the other devices see. A
// failed send leaves the draft "failed" here; it is sent again after the next
// successful pull of the service's list, oldest first. A delete that could not
// reach the service stays behind as a hidden "deleted" row, so the service's
// copy does not come back with the next pull, and its DELETE is sent again.
class PosDraftRepository : public std::enable_shared_from_this<PosDraftRepository> {
public:
    PosDraftRepository(std::shared_ptr<LocalDatabase> database, std::shared_ptr<ApiClient> api);

    // Fails only in the demo restaurant (code 212), before anything is written;
    // the outcome of the send is recorded on the row.
    QCoro::Task<> upsertDraft(PosDraft draft, std::optional<QString> lockSessionId = std::nullopt);
    // Fails only in the demo restaurant (code 212), before anything is written.
    QCoro::Task<> deleteDraft(QString draftId, std::optional<QString> lockSessionId = std::nullopt);
    // The drafts, newest change first, again after every write to the table.
    Stream<QList<PosDraft>> watchDrafts() const;
    // Merges the service's drafts into the local ones, then sends what is
    // waiting. Never fails; a failed pull ends it quietly. One pull runs at a
    // time: asked for during one, another follows it.
    QCoro::Task<> refreshRemoteDrafts();
    // Sends the waiting deletes, then every "pending" or "failed" draft, oldest first.
    QCoro::Task<> syncPendingDrafts();
    // Waits for the pull under way, if any, without asking for another.
    QCoro::Task<> untilPulled();
    // The local draft with `draftId`; none when it is gone or waits to be deleted.
    QCoro::Task<std::optional<PosDraft>> localDraft(QString draftId) const;

private:
    void refuseInDemo() const;
    // Pulls until no pull was asked for while the last one ran.
    QCoro::Task<> pullUntilCurrent();
    QCoro::Task<> pullOnce();
    // Sends the DELETE; the row goes once the service has answered.
    QCoro::Task<> sendDelete(QString draftId, std::optional<QString> lockSessionId);
    // Writes `draft` unless its row was deleted meanwhile (a draft deleted
    // while its save was under way stays deleted).
    QCoro::Task<> writeIfStillThere(PosDraft draft, QString replacedId);

    std::shared_ptr<LocalDatabase> database_;
    std::shared_ptr<ApiClient> api_;
    SingleFlight<void> pulls_;
    bool pullAgain_ = false;
};

extern const Provider<std::shared_ptr<PosDraftRepository>> posDraftRepositoryProvider;
// The local drafts, as watchDrafts gives them; the drafts sheet pulls the
// service's list each time it opens.
extern const StreamProvider<QList<PosDraft>> posDraftsProvider;

} // namespace dovrenta
