#pragma once

#include "core/database/local_database.h"
#include "core/offline/offline_queue_repository.h"
#include "core/sync/app_lifecycle.h"
#include "core/sync/app_sync_controller.h"
#include "fake_clock.h"
#include "fake_connectivity.h"
#include "features/auth/data/app_user.h"
#include "http_session_fixture.h"

#include <QStringList>

#include <memory>

namespace dovrenta::test {

class FakeLifecycle final : public AppLifecycle {
public:
    void resume() { Q_EMIT resumed(); }
};

// The sandbox in-process with a provider container wired to it (see
// SessionFixture), a fake clock, and fake connectivity and lifecycle.
class SyncFixture {
public:
    // `overrides`: more providers in the test's hands (the dialogs, the texts).
    explicit SyncFixture(std::vector<Override> overrides = {});

    // Selects the sample restaurant (or another by code) and signs the member
    // with that mobile number in: tokens stored, user published.
    void signIn(const QString& mobileNumber, const QString& restaurantCode = QStringLiteral("DOVR2026"));
    // Publishes that member of the current restaurant as the signed-in user, as
    // a sign-in or the start-up's restore of a stored session does.
    void publishUser(const QString& mobileNumber);
    // The user that signing in as `member` publishes.
    static AppUser userOf(const sandbox::SandboxStaffMember& member);
    // The signed-in member, as the offline queue notes who queued a write.
    QueueOwner owner();

    // The sandbox's realtime server, for the live channel.
    AppConfigOptions realtimeOptions();

    // The service stops answering (connections are refused), and comes back.
    void takeServiceDown();
    void bringServiceBack();

    std::shared_ptr<LocalDatabase> database();
    std::shared_ptr<OfflineQueueRepository> queue();
    AppSyncController& controller();
    AppSyncState syncState();

    // Stores a queued write as enqueue would, without replaying: queued by
    // `owner`, or by the signed-in member.
    QString storeQueuedWrite(const QString& method, const QString& path, const Json& body = Json::object(),
        qint64 retryCount = 0, std::optional<QueueOwner> owner = std::nullopt);
    std::vector<QueuedApiAction> queuedWrites();

    // "METHOD /path" of every request that reached the sandbox (below "/api/v1"), in order.
    QStringList requests();
    int requestCount(const QString& methodAndPath);
    // Lets the event loop run until `condition` holds (work on the database worker and the network).
    void settle(const std::function<bool()>& condition);

    FakeClock clock;
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    std::shared_ptr<FakeLifecycle> lifecycle = std::make_shared<FakeLifecycle>();
    SessionFixture session;

private:
    quint16 port_ = 0;
};

} // namespace dovrenta::test
