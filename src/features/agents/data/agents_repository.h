#pragma once

#include "core/offline/local_first_write.h"
#include "core/offline/offline_queue_notes.h"
#include "core/state/providers.h"
#include "core/state/stream.h"
#include "features/agents/data/delivery_agent.h"
#include "features/agents/data/staff_directory_kind.h"

#include <QCoroTask>
#include <QList>

#include <memory>

namespace dovrenta {

class ApiClient;
class LocalDatabase;
class OfflineQueueRepository;

// What the staff form saves: no id adds a member to the directory.
struct StaffMemberDraft {
    std::optional<QString> id;
    bool isActive = true;
    QString mobileNumber;
    QString name;
    QStringList roles; // the slugs the user chose
};

// The three staff directories (delivery agents, admins, receptionists), all
// kept in local_users; a user belongs to each directory whose role it holds.
class AgentsRepository : public std::enable_shared_from_this<AgentsRepository> {
public:
    // Writes are queued for `owner` when the service cannot be reached.
    AgentsRepository(std::shared_ptr<LocalDatabase> database, std::shared_ptr<ApiClient> api,
        std::shared_ptr<OfflineQueueRepository> queue, std::optional<QueueOwner> owner = std::nullopt);

    // Each pulls one directory: GET its path (one request), then in one batch
    // the directory's rows under a service id that the list no longer holds
    // go and every listed member is stored with the directory's role, after
    // the member's queued writes and leaving alone what a PullGuard keeps
    // (ServicePull). An
    // unreadable answer fails the whole pull and changes nothing.
    QCoro::Task<> syncAgents();
    QCoro::Task<> syncAdmins();
    QCoro::Task<> syncReceptionists();
    QCoro::Task<> syncDirectory(StaffDirectoryKind kind);

    // The directory's members by name, now and after every write to local_users.
    Stream<QList<DeliveryAgent>> watchDirectory(StaffDirectoryKind kind) const;

    // Writes the member's row (a new one under "<prefix>_<microseconds>") and
    // returns; the service's part runs on: POST the directory's path (PUT
    // "<path>/<id>" for an id), then the service's copy replaces the row.
    // Without a usable answer the write is queued; a refusal puts the previous
    // row back (or removes the new one) and shows the service's message.
    QCoro::Task<> saveMember(StaffDirectoryKind kind, StaffMemberDraft draft);

    // Removes the member's row; for a service id also DELETE "<path>/<id>",
    // queued without a usable answer. A member made on this device whose
    // create still waits in the queue goes with that create and its queued
    // edits; once the create is on its way or through, the delete follows it
    // under the service's id. Ends once the service has answered: false when
    // it refused, the row then being back and the message shown.
    QCoro::Task<bool> deleteMember(StaffDirectoryKind kind, DeliveryAgent member);

    // A list of staff objects (null reads as none); throws FormatError otherwise.
    static QList<DeliveryAgent> staffFromData(const Json& data);

private:
    QCoro::Task<> sendSave(LocalFirstWrite write, DeliveryAgent local, bool created, QString directoryRole);

    std::shared_ptr<LocalDatabase> database_;
    std::shared_ptr<ApiClient> api_;
    std::shared_ptr<OfflineQueueRepository> queue_;
    std::optional<QueueOwner> owner_;
};

// Rebuilt with the tenant's database, API client and offline queue.
extern const Provider<std::shared_ptr<AgentsRepository>> agentsRepositoryProvider;

// The watched members of each directory (watchDirectory).
extern const StreamProvider<QList<DeliveryAgent>> offlineAgentsProvider;
extern const StreamProvider<QList<DeliveryAgent>> offlineAdminsProvider;
extern const StreamProvider<QList<DeliveryAgent>> offlineReceptionistsProvider;
const StreamProvider<QList<DeliveryAgent>>& staffDirectoryProvider(StaffDirectoryKind kind);

// Every local_users row as stored, by name.
extern const StreamProvider<QList<LocalUser>> employeesProvider;

} // namespace dovrenta
