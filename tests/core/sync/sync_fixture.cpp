/*
 * Sets up a signed-in app session against a sandbox service, with connectivity, lifecycle and
 * realtime options replaced for the tests. A test signs in, reads the controller from the
 * session's container and then watches two things: the state the providers publish and the request
 * log of the sandbox. Queued writes can also be put straight into the local database, past the
 * repository's enqueue. Work that runs in the background is awaited through settle, which throws
 * when its condition does not come about.
 */
#include "sync_fixture.h"

#include "features/tenant/application/tenant_controller.h"

#include "core/database/local_database_provider.h"
#include "core/offline/offline_queue_providers.h"
#include "core/offline/offline_queue_store.h"
#include "core/offline/temporary_id.h"
#include "core/realtime/realtime_providers.h"
#include "features/auth/application/auth_controller.h"
#include "run_task.h"

#include <stdexcept>

namespace dovrenta::test {

namespace {

std::vector<Override> joined(std::vector<Override> first, std::vector<Override> second)
{
    first.insert(first.end(), std::make_move_iterator(second.begin()), std::make_move_iterator(second.end()));
    return first;
}

} // namespace

// The overrides copy connectivity and lifecycle while session is being built, so both must be
// declared before it. The realtime options come from a callback because port_ is set only in the
// body, once the sandbox has a port. The caller's overrides follow the fixture's own.
SyncFixture::SyncFixture(std::vector<Override> overrides)
    : session(0, std::nullopt,
        joined({ connectivityProvider.overrideWithValue(std::static_pointer_cast<Connectivity>(connectivity)),
                   appLifecycleProvider.overrideWithValue(std::static_pointer_cast<AppLifecycle>(lifecycle)),
                   realtimeOptionsProvider.overrideWith([this](Ref&) { return realtimeOptions(); }) },
            std::move(overrides)))
{
    port_ = session.sandbox.service().port();
    // The fake clock moves by hours in some tests; sessions outlive that here.
    session.sandbox.service().sessions().setAccessTokenLifetime(std::chrono::hours(24 * 365));
}

// The tenant goes first: publishUser looks the member up under the restaurant code selected here.
void SyncFixture::signIn(const QString& mobileNumber, const QString& restaurantCode)
{
    session.selectTenant(restaurantCode);
    session.signIn(mobileNumber);
    publishUser(mobileNumber);
}

AppUser SyncFixture::userOf(const sandbox::SandboxStaffMember& member)
{
    AppUser user;
    user.id = member.id;
    user.name = member.name;
    user.mobileNumber = member.mobileNumber;
    user.role = appRoleFromApi(member.role);
    user.roleSlugs = member.roleSlugs;
    return user;
}

// Reads the user from the auth state, so a write stored before publishUser needs its owner passed
// in.
QueueOwner SyncFixture::owner()
{
    return queueOwnerOf(session.container.read(authControllerProvider).value());
}

// Matches restaurant code and mobile number together, so the same number at another restaurant is
// not taken. An unknown pair throws instead of leaving the test without a user.
void SyncFixture::publishUser(const QString& mobileNumber)
{
    const QString restaurantCode = session.container.read(tenantControllerProvider).value().code();
    for (const sandbox::SandboxTenant& tenant : session.sandbox.service().store().tenants()) {
        for (const sandbox::SandboxStaffMember& member : tenant.staff) {
            if (tenant.code == restaurantCode && member.mobileNumber == mobileNumber) {
                session.container.read(authControllerProvider.notifier()).publishSignedInUser(userOf(member));
                return;
            }
        }
    }
    throw std::invalid_argument("no such member of staff");
}

AppConfigOptions SyncFixture::realtimeOptions()
{
    AppConfigOptions options;
    options.reverbHost = QStringLiteral("localhost");
    options.reverbPort = QString::number(port_);
    options.reverbScheme = QStringLiteral("wss");
    options.reverbAppKey = session.sandbox.service().pusher().appKey();
    return options;
}

void SyncFixture::takeServiceDown()
{
    session.sandbox.service().setUnreachable(true);
}

void SyncFixture::bringServiceBack()
{
    session.sandbox.service().setUnreachable(false);
}

std::shared_ptr<LocalDatabase> SyncFixture::database()
{
    return session.container.read(localDatabaseProvider);
}

std::shared_ptr<OfflineQueueRepository> SyncFixture::queue()
{
    return session.container.read(offlineQueueRepositoryProvider);
}

AppSyncController& SyncFixture::controller()
{
    return session.container.read(appSyncControllerProvider.notifier());
}

AppSyncState SyncFixture::syncState()
{
    return session.container.read(appSyncControllerProvider);
}

// Writes the row directly, so nothing is sent from here, and returns its new id. The default owner
// is worked out in the lambda's capture, before the transaction starts.
QString SyncFixture::storeQueuedWrite(const QString& method, const QString& path, const Json& body,
    qint64 retryCount, std::optional<QueueOwner> owner)
{
    QueuedApiAction row;
    row.id = makeTemporaryId(u"queue");
    row.method = method;
    row.path = path;
    row.bodyJson = QString::fromStdString(json::dump(body));
    row.createdAt = clock.now();
    QueuedApiActionsCompanion tried;
    tried.retryCount = retryCount;
    runTask(database()->connection().transaction(
        [row, tried, owner = owner ? *owner : this->owner()](sql::Session& session) {
            offline_queue_store::insert(session, row, QString(), owner);
            // The retry count is set by a second statement in the same transaction, so no reader
            // sees the row without it.
            session.update(QueuedApiActions::id.equals(row.id), tried);
        }));
    return row.id;
}

std::vector<QueuedApiAction> SyncFixture::queuedWrites()
{
    return runTask(database()->queuedApiActions().select().orderBy(QueuedApiActions::id).get());
}

QStringList SyncFixture::requests()
{
    QStringList lines;
    for (const sandbox::SandboxRequest& request : session.sandbox.service().requestLog().entries()) {
        // Cuts the API root off by length: a GET of /api/v1/orders becomes "GET /orders".
        QString path = request.path.mid(sandbox::SandboxService::apiRoot().size());
        lines.append(QString::fromLatin1(request.method) + u' ' + path);
    }
    return lines;
}

int SyncFixture::requestCount(const QString& methodAndPath)
{
    // Counts whole-line matches only; "GET /orders" does not count a longer path that begins the
    // same way.
    return int(requests().count(methodAndPath));
}

void SyncFixture::settle(const std::function<bool()>& condition)
{
    // Throwing ends the test here, and the message lists the requests that did arrive.
    if (!waitUntil(condition)) {
        throw std::runtime_error("the condition did not come about in time; the service had: "
            + requests().join(u", ").toStdString());
    }
}

} // namespace dovrenta::test
