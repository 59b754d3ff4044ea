#include "features/agents/data/agents_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_client_provider.h"
#include "core/database/full_pull.h"
#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"
#include "core/database/sql/table_accessor.h"
#include "core/feedback/app_feedback.h"
#include "core/offline/local_first_write.h"
#include "core/offline/offline_queue_providers.h"
#include "core/offline/service_pull.h"
#include "core/offline/temporary_id.h"
#include "core/utils/detached.h"
#include "core/utils/format_error.h"
#include "core/utils/listed_records.h"

#include <QDebug>

namespace dovrenta {

namespace {

// The roles a save sends and stores: the chosen ones and the directory's,
// each normalised, without blanks and repeats.
QStringList requestRoles(const QStringList& chosen, const QString& directoryRole)
{
    QStringList roles;
    const QStringList given = chosen + QStringList { directoryRole };
    for (const QString& role : given) {
        const QString normalized = normalizeStaffRole(role);
        if (!normalized.isEmpty() && !roles.contains(normalized)) {
            roles.append(normalized);
        }
    }
    return roles;
}

std::optional<LocalUser> readUser(sql::Session& session, const QString& id)
{
    return session.getSingle(sql::Query<LocalUser>().where(LocalUsers::id.equals(id)));
}

OfflineQueueRepository::LocalWrite removeUser(const QString& id)
{
    return [id](sql::Session& session) { session.deleteWhere(LocalUsers::id.equals(id)); };
}

// Puts the row back as it was before a write, or removes it when there was none.
OfflineQueueRepository::LocalWrite restoreUser(const QString& id, const std::optional<LocalUser>& previous)
{
    return [id, previous](sql::Session& session) {
        session.deleteWhere(LocalUsers::id.equals(id));
        if (previous) {
            session.upsert(sql::toCompanion(*previous));
        }
    };
}

// Shows why the service did not take a staff write, and logs it.
void reportStaffFailure(std::exception_ptr failure, const char* what, const char* otherwise)
{
    QString message;
    try {
        std::rethrow_exception(failure);
    } catch (const AppApiException& error) {
        message = error.message();
        AppFeedback().showError(message);
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
        AppFeedback().showError(QString::fromUtf8(otherwise));
    } catch (...) {
        AppFeedback().showError(QString::fromUtf8(otherwise));
    }
    qDebug().noquote() << what << message;
}

} // namespace

AgentsRepository::AgentsRepository(std::shared_ptr<LocalDatabase> database, std::shared_ptr<ApiClient> api,
    std::shared_ptr<OfflineQueueRepository> queue, std::optional<QueueOwner> owner)
    : database_(std::move(database))
    , api_(std::move(api))
    , queue_(std::move(queue))
    , owner_(std::move(owner))
{ }

QList<DeliveryAgent> AgentsRepository::staffFromData(const Json& data)
{
    return readListAnswer<DeliveryAgent>(data, "staff");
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
    auto beginning = ServicePull::begin(database_, queue_, owner_);
    const ServicePull pull = co_await std::move(beginning);
    auto fetching = api_->pull<QList<DeliveryAgent>>(directory.path, &AgentsRepository::staffFromData);
    const ApiEnvelope<QList<DeliveryAgent>> answer = co_await std::move(fetching);
    std::vector<LocalUsersCompanion> rows;
    QSet<QString> listed;
    for (const DeliveryAgent& member : *answer.data) {
        rows.push_back(agentToLocal(member, directory.role));
        listed.insert(member.id);
    }
    auto storing
        = pull.store([rows, listed, role = directory.role](sql::Session& session, const PullGuard& guard) {
              guard.deleteUnlisted<LocalUsers>(session, listed, {},
                  [&](const LocalUser& row) { return localUserHasRole(row.role, role); });
              for (const LocalUsersCompanion& row : rows) {
                  guard.store(session, row);
              }
          });
    co_await std::move(storing);
}

Stream<QList<DeliveryAgent>> AgentsRepository::watchDirectory(StaffDirectoryKind kind) const
{
    return database_->localUsers()
        .select()
        .orderBy(LocalUsers::name)
        .stream()
        .map([role = staffDirectory(kind).role](const std::vector<LocalUser>& rows) {
            QList<DeliveryAgent> members;
            for (const LocalUser& row : rows) {
                if (localUserHasRole(row.role, role)) {
                    members.append(agentFromLocal(row));
                }
            }
            return members;
        });
}

QCoro::Task<> AgentsRepository::saveMember(StaffDirectoryKind kind, StaffMemberDraft draft)
{
    const auto self = shared_from_this();
    const StaffDirectory directory = staffDirectory(kind);
    const bool created = !draft.id.has_value();
    const QString id = created ? makeTemporaryId(directory.temporaryIdPrefix) : *draft.id;
    const QStringList roles = requestRoles(draft.roles, directory.role);
    std::optional<LocalUser> previous;
    if (!created) {
        auto reading
            = database_->connection().run([id](sql::Session& session) { return readUser(session, id); });
        previous = co_await std::move(reading);
    }

    // Only these columns: an existing row keeps its figures and UPI details.
    LocalUsersCompanion row
        = LocalUsersCompanion::insert(id, draft.name, draft.mobileNumber, rolesToStorage(roles));
    row.isActive = draft.isActive;
    const OfflineQueueRepository::LocalWrite apply = [row](sql::Session& session) { session.upsert(row); };
    // Until the send below notes the write itself (before this frame ends).
    const LocalWriteJournal::Writing noted = database_->writeJournal()->writing({ id });
    auto writing = database_->connection().transaction(apply);
    co_await std::move(writing);

    LocalFirstWrite write { .method = created ? QStringLiteral("POST") : QStringLiteral("PUT"),
        .path = created ? directory.path : directory.path + u'/' + apiPathSegment(id),
        .body
        = Json { { "name", draft.name.toStdString() }, { "mobile_number", draft.mobileNumber.toStdString() },
            { "is_active", draft.isActive }, { "roles", json::textList(roles) } },
        .apply = apply,
        .restore = restoreUser(id, previous),
        .createsTemporaryId = created ? id : QString() };
    const DeliveryAgent local { .id = id,
        .name = draft.name,
        .mobileNumber = draft.mobileNumber,
        .isActive = draft.isActive,
        .roles = roles };
    auto sending = sendSave(std::move(write), local, created, directory.role);
    detached(std::move(sending), "Sending a staff save");
}

QCoro::Task<> AgentsRepository::sendSave(
    LocalFirstWrite write, DeliveryAgent local, bool created, QString directoryRole)
{
    const auto self = shared_from_this();
    try {
        auto writing = writeLocalFirst(database_, api_, queue_, owner_, std::move(write));
        const LocalFirstOutcome outcome = co_await std::move(writing);
        auto keeping = keepServiceCopy<DeliveryAgent>(database_, local, outcome, created,
            &DeliveryAgent::fromJson, [directoryRole](sql::Session& session, const DeliveryAgent& stored) {
                session.upsert(agentToLocal(stored, directoryRole));
            });
        co_await std::move(keeping);
    } catch (...) {
        reportStaffFailure(
            std::current_exception(), "User save failed:", "We could not save this user. Please try again.");
    }
}

QCoro::Task<bool> AgentsRepository::deleteMember(StaffDirectoryKind kind, DeliveryAgent member)
{
    const auto self = shared_from_this();
    const QString directoryPath = staffDirectory(kind).path + u'/';
    QString id = member.id;
    if (!full_pull::isServerId(id)) {
        // Made on this device. While its create still waits in the queue, the
        // create and its queued edits go with the row: the service never
        // makes the member.
        auto withdrawing = queue_->withdrawTemporaryRecord(id, removeUser(id));
        if (co_await std::move(withdrawing)) {
            co_return true;
        }
        // Otherwise the create went out already, or is going now and the
        // delete is queued to follow it, under the service's id either way.
        auto resolving = queue_->prepareWrite(directoryPath + apiPathSegment(id), Json::object());
        const PreparedWrite prepared = co_await std::move(resolving);
        const QString serviceId = prepared.path.mid(directoryPath.size());
        if (!prepared.awaitsQueuedCreate && !full_pull::isServerId(serviceId)) {
            // No create of it is queued, nor has one gone through: nothing to send.
            auto removing = database_->connection().transaction(removeUser(id));
            co_await std::move(removing);
            co_return true;
        }
        if (!prepared.awaitsQueuedCreate) {
            id = serviceId;
        }
    }
    auto reading = database_->connection().run([id](sql::Session& session) { return readUser(session, id); });
    const std::optional<LocalUser> previous = co_await std::move(reading);
    try {
        LocalFirstWrite write { .method = QStringLiteral("DELETE"),
            .path = directoryPath + apiPathSegment(id),
            .body = Json::object(),
            .apply = removeUser(id),
            .restore = restoreUser(id, previous) };
        auto writing = writeLocalFirst(database_, api_, queue_, owner_, std::move(write));
        co_await std::move(writing);
        co_return true;
    } catch (...) {
        reportStaffFailure(std::current_exception(),
            "User delete failed:", "We could not delete this user. Please try again.");
    }
    co_return false;
}

const Provider<std::shared_ptr<AgentsRepository>> agentsRepositoryProvider { "agentsRepositoryProvider",
    [](Ref& ref) {
        return std::make_shared<AgentsRepository>(ref.watch(localDatabaseProvider),
            ref.watch(apiClientProvider), ref.watch(offlineQueueRepositoryProvider), watchQueueOwner(ref));
    } };

const StreamProvider<QList<DeliveryAgent>> offlineAgentsProvider { "offlineAgentsProvider",
    [](Ref& ref) { return ref.watch(agentsRepositoryProvider)->watchDirectory(StaffDirectoryKind::agent); } };

const StreamProvider<QList<DeliveryAgent>> offlineAdminsProvider { "offlineAdminsProvider",
    [](Ref& ref) { return ref.watch(agentsRepositoryProvider)->watchDirectory(StaffDirectoryKind::admin); } };

const StreamProvider<QList<DeliveryAgent>> offlineReceptionistsProvider { "offlineReceptionistsProvider",
    [](Ref& ref) {
        return ref.watch(agentsRepositoryProvider)->watchDirectory(StaffDirectoryKind::receptionist);
    } };

const StreamProvider<QList<DeliveryAgent>>& staffDirectoryProvider(StaffDirectoryKind kind)
{
    switch (kind) {
    case StaffDirectoryKind::admin:
        return offlineAdminsProvider;
    case StaffDirectoryKind::receptionist:
        return offlineReceptionistsProvider;
    case StaffDirectoryKind::agent:
        break;
    }
    return offlineAgentsProvider;
}

const StreamProvider<QList<LocalUser>> employeesProvider { "employeesProvider",
    [](Ref& ref) {
        return ref.watch(localDatabaseProvider)
            ->localUsers()
            .select()
            .orderBy(LocalUsers::name)
            .stream()
            .map([](const std::vector<LocalUser>& rows) {
                return QList<LocalUser>(rows.begin(), rows.end());
            });
    } };

} // namespace dovrenta
