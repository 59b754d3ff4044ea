#pragma once

#include "core/state/providers.h"
#include "features/agents/data/delivery_agent.h"
#include "features/agents/data/staff_directory_kind.h"

#include <QCoroTask>
#include <QList>

#include <memory>

namespace dovrenta {

class ApiClient;
class LocalDatabase;
class OfflineQueueRepository;

// The three staff directories (delivery agents, admins, receptionists), all
// kept in local_users; a user belongs to each directory whose role it holds.
class AgentsRepository : public std::enable_shared_from_this<AgentsRepository> {
public:
    AgentsRepository(std::shared_ptr<LocalDatabase> database, std::shared_ptr<ApiClient> api,
        std::shared_ptr<OfflineQueueRepository> queue);

    // Each pulls one directory: GET its path (one request), then in one batch
    // the directory's rows under a service id that the list no longer holds
    // go and every listed member is stored with the directory's role. An
    // unreadable answer fails the whole pull and changes nothing.
    QCoro::Task<> syncAgents();
    QCoro::Task<> syncAdmins();
    QCoro::Task<> syncReceptionists();
    QCoro::Task<> syncDirectory(StaffDirectoryKind kind);

    // A list of staff objects (null reads as none); throws FormatError otherwise.
    static QList<DeliveryAgent> staffFromData(const Json& data);

private:
    std::shared_ptr<LocalDatabase> database_;
    std::shared_ptr<ApiClient> api_;
    std::shared_ptr<OfflineQueueRepository> queue_;
};

// Rebuilt with the tenant's database, API client and offline queue.
extern const Provider<std::shared_ptr<AgentsRepository>> agentsRepositoryProvider;

} // namespace dovrenta
