#include "features/agents/data/agents_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_client_provider.h"
#include "core/database/full_pull.h"
#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"
#include "core/offline/offline_queue_providers.h"
#include "core/utils/format_error.h"

namespace dovrenta {

AgentsRepository::AgentsRepository(std::shared_ptr<LocalDatabase> database, std::shared_ptr<ApiClient> api,
    std::shared_ptr<OfflineQueueRepository> queue)
    : database_(std::move(database))
    , api_(std::move(api))
    , queue_(std::move(queue))
{ }

QList<DeliveryAgent> AgentsRepository::staffFromData(const Json& data)
{
    if (data.is_null()) {
        return {};
    }
    if (!data.is_array()) {
        throw FormatError(QStringLiteral("Staff must be a list."));
    }
    QList<DeliveryAgent> staff;
    for (const Json& element : data) {
        staff.append(DeliveryAgent::fromJson(element));
    }
    return staff;
}

QCoro::Task<> AgentsRepository::syncAgents()
{
    return syncDirectory(StaffDirectoryKind::agent);
}

QCoro::Task<> AgentsRepository::syncAdmins()
{
    return syncDirectory(StaffDirectoryKind::admin);
}

QCoro::Task<> AgentsRepository::syncReceptionists()
{
    return syncDirectory(StaffDirectoryKind::receptionist);
}

QCoro::Task<> AgentsRepository::syncDirectory(StaffDirectoryKind kind)
{
    const auto self = shared_from_this();
    const StaffDirectory directory = staffDirectory(kind);
    const quint64 epoch = database_->sessionEpoch();
    auto fetching = api_->pull<QList<DeliveryAgent>>(directory.path, &AgentsRepository::staffFromData);
    const ApiEnvelope<QList<DeliveryAgent>> answer = co_await std::move(fetching);
    std::vector<LocalUsersCompanion> rows;
    QSet<QString> listed;
    for (const DeliveryAgent& member : *answer.data) {
        rows.push_back(agentToLocal(member, directory.role));
        listed.insert(member.id);
    }
    auto storing
        = database_->writeUnlessCleared(epoch, [rows, listed, role = directory.role](sql::Session& session) {
              full_pull::deleteUnlisted<LocalUsers>(
                  session, listed, [&](const LocalUser& row) { return localUserHasRole(row.role, role); });
              for (const LocalUsersCompanion& row : rows) {
                  session.upsert(row);
              }
          });
    co_await std::move(storing);
}

const Provider<std::shared_ptr<AgentsRepository>> agentsRepositoryProvider { "agentsRepositoryProvider",
    [](Ref& ref) {
        return std::make_shared<AgentsRepository>(ref.watch(localDatabaseProvider),
            ref.watch(apiClientProvider), ref.watch(offlineQueueRepositoryProvider));
    } };

} // namespace dovrenta
