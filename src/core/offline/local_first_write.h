#pragma once

#include "core/api/app_api_exception.h"
#include "core/database/local_database.h"
#include "core/offline/offline_queue_notes.h"
#include "core/offline/offline_queue_repository.h"
#include "core/offline/temporary_record_rekey.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace dovrenta {

class ApiClient;
class LocalDatabase;

// A write of a record that the local tables take first.
struct LocalFirstWrite {
    QString method;
    QString path;
    Json body;
    // The change of the local tables; kept with the write when it is queued.
    OfflineQueueRepository::LocalWrite apply;
    // Undoes `apply` when the service refuses the write for good.
    OfflineQueueRepository::LocalWrite restore;
    // The write creates the record held locally under this temporary id.
    QString createsTemporaryId;
    // The records `apply` changes besides those the path names and the one it creates.
    QStringList records;
    // Failures after which the write waits in the queue instead of being
    // undone, besides those after which a replay keeps it
    // (offline_retry::failedSendOf); none when empty.
    std::function<bool(int code)> waitsForService;
};

// What came of a local-first write: the data of the service's answer (null
// when it carried none), or none when the write was queued for later.
struct LocalFirstOutcome {
    std::optional<Json> answer;
    // The write in the database's write journal: its records count as being
    // written while the outcome lives, so that the id the service gives a
    // new record joins them before the row takes it.
    std::shared_ptr<LocalWriteJournal::Writing> writing;

    bool queued() const { return !answer.has_value(); }
};

// Notes the write's records as being written (LocalWriteJournal) from before
// its local change until the outcome is dropped; a write that is undone counts
// as not written. Stores the local change and the write queued under `owner`
// in one transaction, then sends it under its key (the queued row's id), so
// that the service applies it at most once however often it goes: the row
// goes once the answer is read. On the failures after which a replay keeps it
// (no answer, an answer that says the service did not finish with it, an
// ended session) and those of `waitsForService` it stays queued with its
// local change; any other failure undoes the local change with the row and
// passes on. Without an owner to queue for, the write is applied and sent,
// and any failure undoes it.
QCoro::Task<LocalFirstOutcome> writeLocalFirst(std::shared_ptr<LocalDatabase> database,
    std::shared_ptr<ApiClient> api, std::shared_ptr<OfflineQueueRepository> queue,
    std::optional<QueueOwner> owner, LocalFirstWrite write);

// The record to go on with after a local-first write of `local`: the
// service's copy, stored by `store` (a record created under a temporary id
// takes the service's id everywhere first), or `local` itself when the write
// was queued or the answer named no record.
template <class Record>
QCoro::Task<Record> keepServiceCopy(std::shared_ptr<LocalDatabase> database, Record local,
    LocalFirstOutcome outcome, bool created, std::function<Record(const Json&)> parse,
    std::function<void(sql::Session&, const Record&)> store)
{
    if (outcome.queued() || outcome.answer->is_null()) {
        co_return local;
    }
    const Record stored = parse(*outcome.answer);
    if (stored.id.trimmed().isEmpty()) {
        co_return local;
    }
    if (outcome.writing) {
        outcome.writing->add(stored.id);
    }
    auto storing = database->connection().transaction(
        [temporaryId = created ? local.id : QString(), stored, store](sql::Session& session) {
            if (!temporaryId.isEmpty() && temporaryId != stored.id) {
                rekeyTemporaryRecord(session, temporaryId, stored.id);
            }
            store(session, stored);
        });
    co_await std::move(storing);
    co_return stored;
}

} // namespace dovrenta
