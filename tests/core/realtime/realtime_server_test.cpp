// The live channel against a Pusher-protocol server that runs apart from the
// test, in real time: scripts/realtime-against-soketi starts one and names it
// in the environment. Without it these tests are skipped.
#include "core/api/http_client_provider.h"
#include "core/realtime/app_realtime_refresh_coordinator.h"
#include "core/realtime/app_realtime_service.h"
#include "pusher_relay.h"
#include "realtime_routes.h"
#include "run_task.h"
#include "sync_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>

namespace dovrenta {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The server named by the environment: its WebSocket address, application and
// the file that holds its process id (the script starts it again when it ends).
struct ExternalServer {
    QUrl address;
    QString appId;
    QString appKey;
    QByteArray appSecret;
    QString pidFile;
    int idleSeconds = 150;

    static std::optional<ExternalServer> fromEnvironment()
    {
        const QString address = qEnvironmentVariable("DOVRENTA_REALTIME_SERVER");
        if (address.isEmpty()) {
            return std::nullopt;
        }
        ExternalServer server { QUrl(address), qEnvironmentVariable("DOVRENTA_PUSHER_APP_ID"),
            qEnvironmentVariable("DOVRENTA_PUSHER_APP_KEY"), qgetenv("DOVRENTA_PUSHER_APP_SECRET"),
            qEnvironmentVariable("DOVRENTA_REALTIME_SERVER_PIDFILE") };
        bool valid = false;
        const int idle = qEnvironmentVariableIntValue("DOVRENTA_REALTIME_IDLE_SECONDS", &valid);
        server.idleSeconds = valid ? idle : server.idleSeconds;
        return server;
    }

    void signal(int number) const
    {
        QFile file(pidFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << pidFile.toStdString();
        const pid_t pid = pid_t(file.readAll().trimmed().toLong());
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, number), 0);
    }
};

// One device: a client of the live channel with what it went through.
struct Device {
    std::unique_ptr<AppRealtimeService> channel;
    std::vector<std::pair<qint64, AppRealtimeEvent>> events;
    std::vector<std::pair<qint64, milliseconds>> reconnects;
    int serviceAnswers = 0;
};

class RealtimeServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = ExternalServer::fromEnvironment();
        if (!server) {
            GTEST_SKIP() << "DOVRENTA_REALTIME_SERVER names no server";
        }
        // Signed in on the test's clock set to now, used on the real one from then on.
        f.clock.setNow(QDateTime::currentDateTimeUtc());
        f.signIn(QStringLiteral("9847000002"));
        // Real time from here: the server runs on its own clock.
        Clock::setCurrentForTesting(nullptr);
        tenantId = f.session.sandbox.service().store().tenants().front().id;
        auto& pusher = f.session.sandbox.service().pusher();
        pusher.setCredentials(server->appKey, server->appSecret);
        QUrl api = server->address;
        api.setScheme(QStringLiteral("http"));
        relay = std::make_unique<sandbox::PusherRelay>(api, server->appId, server->appKey, server->appSecret);
        pusher.setRelay([this](const QString& channel, const QString& event, const QByteArray& data) {
            relay->publish(channel, event, data);
        });
        clock.start();
    }

    AppConfigOptions options(const QString& key) const
    {
        AppConfigOptions options;
        options.reverbHost = server->address.host();
        options.reverbPort = QString::number(server->address.port());
        options.reverbScheme
            = server->address.scheme() == u"wss" ? QStringLiteral("wss") : QStringLiteral("ws");
        options.reverbAppKey = key;
        return options;
    }

    Device& device(const QString& key = {})
    {
        auto& device = *devices.emplace_back(std::make_unique<Device>());
        device.channel = std::make_unique<AppRealtimeService>(AppRealtimeService::channelNamesFor(tenantId),
            f.session.container.read(httpClientProvider), options(key.isEmpty() ? server->appKey : key));
        device.channel->setHooks(
            { .renewSession = {}, .serviceAnswered = [&device] { ++device.serviceAnswers; }, .spread = {} });
        QObject::connect(device.channel.get(), &AppRealtimeService::eventReceived,
            [this, &device](
                const AppRealtimeEvent& event) { device.events.emplace_back(clock.elapsed(), event); });
        QObject::connect(device.channel.get(), &AppRealtimeService::reconnectScheduled,
            [this, &device](milliseconds delay) { device.reconnects.emplace_back(clock.elapsed(), delay); });
        return device;
    }

    void settle(const std::function<bool()>& condition, milliseconds timeout)
    {
        ASSERT_TRUE(test::waitUntil(condition, timeout));
    }

    // A kitchen change on the service; the time it was made.
    qint64 kitchenChange()
    {
        const qint64 at = clock.elapsed();
        f.session.sandbox.service().pusher().publish(sandbox::operationsChannel(tenantId),
            QStringLiteral("operations.changed"), Json { { "domains", { "kitchen" } } });
        return at;
    }

    static qint64 firstEventAfter(const Device& device, qint64 since, const QString& name)
    {
        for (const auto& [at, event] : device.events) {
            if (at >= since && event.event == name) {
                return at;
            }
        }
        return -1;
    }

    static void report(const char* row, const QString& outcome)
    {
        std::printf("| %s | %s |\n", row, qPrintable(outcome));
        std::fflush(stdout);
    }

    test::SyncFixture f;
    std::optional<ExternalServer> server;
    QString tenantId;
    std::unique_ptr<sandbox::PusherRelay> relay;
    std::vector<std::unique_ptr<Device>> devices;
    std::vector<qint64> kitchenRefreshes;
    QElapsedTimer clock;
};

TEST_F(RealtimeServerTest, TwoDevicesStayLiveThroughWhatALineMeets)
{
    Device& first = device();
    Device& second = device();
    first.channel->start();
    second.channel->start();
    settle([&] { return first.channel->isSubscribed() && second.channel->isSubscribed(); }, seconds(20));

    // Trigger to repaint: the event, then the kitchen board's refresh 300 ms after the last event of a burst.
    AppRealtimeRefreshCoordinator coordinator({ .syncResource = [](SyncResource) {},
        .refreshKitchen = [this] { kitchenRefreshes.push_back(clock.elapsed()); },
        .refreshPos = [] {},
        .refreshPosDrafts = [] {} });
    QObject::connect(first.channel.get(), &AppRealtimeService::eventReceived,
        [&coordinator](const AppRealtimeEvent& event) { coordinator.handle(event); });
    QObject::connect(first.channel.get(), &AppRealtimeService::liveUpdatesChanged,
        [&coordinator](LiveUpdates live) { coordinator.setLiveUpdates(live); });
    QStringList times;
    for (int round = 0; round < 5; ++round) {
        const std::size_t before = kitchenRefreshes.size();
        const qint64 at = kitchenChange();
        settle([&] { return kitchenRefreshes.size() > before; }, seconds(10));
        times.append(QStringLiteral("%1 ms (event %2 ms)")
                         .arg(kitchenRefreshes.back() - at)
                         .arg(firstEventAfter(first, at, QStringLiteral("operations.changed")) - at));
    }
    report("kitchen change, trigger to board refresh", times.join(u", "));

    // Idle: nothing but the client's pings for longer than the server keeps a quiet connection.
    const qint64 idleFrom = clock.elapsed();
    QTest::qWait(server->idleSeconds * 1000);
    EXPECT_TRUE(first.reconnects.empty());
    EXPECT_TRUE(second.reconnects.empty());
    const qint64 afterIdle = kitchenChange();
    settle([&] { return firstEventAfter(second, afterIdle, QStringLiteral("operations.changed")) >= 0; },
        seconds(10));
    report("idle",
        QStringLiteral("%1 s without a reconnection; a change afterwards arrived in %2 ms")
            .arg((afterIdle - idleFrom) / 1000)
            .arg(firstEventAfter(second, afterIdle, QStringLiteral("operations.changed")) - afterIdle));

    // Half-open: the server stops answering with its connections open.
    server->signal(SIGSTOP);
    const qint64 stalledAt = clock.elapsed();
    const qint64 lostChange = kitchenChange();
    settle([&] { return !first.reconnects.empty(); }, seconds(75));
    const qint64 noticedAt = first.reconnects.front().first;
    const auto pulled = std::find_if(kitchenRefreshes.begin(), kitchenRefreshes.end(),
        [lostChange](qint64 refresh) { return refresh >= lostChange; });
    ASSERT_NE(pulled, kitchenRefreshes.end());
    const qint64 pulledAt = *pulled;
    server->signal(SIGCONT);
    settle(
        [&] { return firstEventAfter(first, lostChange, QStringLiteral("app.catch_up")) >= 0; }, seconds(60));
    report("half-open line",
        QStringLiteral("dead line noticed after %1 s; boards pulled %3 s and caught up %2 s after the change")
            .arg((noticedAt - stalledAt) / 1000.0, 0, 'f', 1)
            .arg((firstEventAfter(first, lostChange, QStringLiteral("app.catch_up")) - lostChange) / 1000.0,
                0, 'f', 1)
            .arg((pulledAt - lostChange) / 1000.0, 0, 'f', 1));
    settle([&] { return first.channel->isSubscribed() && second.channel->isSubscribed(); }, seconds(60));

    // A restart of the server: both devices come back, at different times.
    const std::size_t firstBefore = first.reconnects.size();
    const std::size_t secondBefore = second.reconnects.size();
    const qint64 restartAt = clock.elapsed();
    server->signal(SIGTERM);
    settle([&] { return first.reconnects.size() > firstBefore && second.reconnects.size() > secondBefore; },
        seconds(20));
    // Each device's catch-up after its first reconnection since the restart.
    const auto back = [&](const Device& device, std::size_t before) {
        const qint64 at
            = firstEventAfter(device, device.reconnects[before].first, QStringLiteral("app.catch_up"));
        return at < 0 ? at : at - restartAt;
    };
    settle([&] { return back(first, firstBefore) >= 0 && back(second, secondBefore) >= 0; }, seconds(120));
    const auto delays = [](const Device& device, std::size_t before) {
        QStringList listed;
        for (std::size_t index = before; index < device.reconnects.size(); ++index) {
            listed.append(QString::number(device.reconnects[index].second.count()));
        }
        return listed.join(u", ");
    };
    report("server restart",
        QStringLiteral(
            "first device: delays %1 ms, caught up %2 ms after the restart; second device: delays %3 ms, "
            "caught up %4 ms after it")
            .arg(delays(first, firstBefore))
            .arg(back(first, firstBefore))
            .arg(delays(second, secondBefore))
            .arg(back(second, secondBefore)));
    EXPECT_NE(first.reconnects[firstBefore].second, second.reconnects[secondBefore].second);
}

TEST_F(RealtimeServerTest, RefusalsAreReadByTheirCodes)
{
    // A forged signature: the server refuses the subscription; the client backs off and subscribes next time.
    sandbox::ResponseOverride forgedAnswer = sandbox::ResponseOverride::answer(
        sandbox::SandboxReply::json(200, Json { { "auth", "key:forged" } }));
    forgedAnswer.requests = 1;
    f.session.sandbox.service().setOverride(
        QStringLiteral("/api/v1/broadcasting/auth"), forgedAnswer, "POST");
    Device& forged = device();
    forged.channel->start();
    settle([&] { return forged.channel->isSubscribed(); }, seconds(20));
    ASSERT_FALSE(forged.reconnects.empty());
    report("subscription error",
        QStringLiteral("refused, reconnected after %1 ms, then subscribed")
            .arg(forged.reconnects.front().second.count()));

    // A key the server does not know: 4001, and one more try minutes later.
    Device& unknown = device(QStringLiteral("0123456789abcdef"));
    unknown.channel->start();
    settle([&] { return unknown.channel->liveUpdates() == LiveUpdates::refused; }, seconds(20));
    QTest::qWait(5000);
    ASSERT_EQ(unknown.reconnects.size(), 1U);
    EXPECT_GE(unknown.reconnects.front().second, AppRealtimeService::refusedRetry);
    report("4001 unknown application",
        QStringLiteral("live updates off (refused), next try in %1 s, no other connection in 5 s")
            .arg(unknown.reconnects.front().second.count() / 1000));

    // The service down, the realtime server up: no answer of the service is assumed.
    f.session.sandbox.service().setApiUnreachable(true);
    Device& apart = device();
    apart.channel->start();
    settle([&] { return !apart.reconnects.empty(); }, seconds(40));
    EXPECT_EQ(apart.serviceAnswers, 0);
    f.session.sandbox.service().setApiUnreachable(false);
    settle([&] { return apart.channel->isSubscribed(); }, seconds(40));
    report("channel up, service down",
        QStringLiteral(
            "no service answer counted; first retry after %1 ms; subscribed once the service answered")
            .arg(apart.reconnects.front().second.count()));
}

} // namespace
} // namespace dovrenta
