#include "core/api/http_client_provider.h"
#include "core/realtime/app_realtime_service.h"
#include "core/storage/secure_token_storage_provider.h"
#include "pusher_server.h"
#include "realtime_routes.h"
#include "run_task.h"
#include "sync_fixture.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

AppConfigOptions optionsFor(quint16 port, const QString& key)
{
    AppConfigOptions options;
    options.reverbHost = QStringLiteral("localhost");
    options.reverbPort = QString::number(port);
    options.reverbScheme = QStringLiteral("wss");
    options.reverbAppKey = key;
    return options;
}

TEST(AppRealtimeServiceUnitTest, AddressChannelsAndDelays)
{
    AppConfigOptions options = optionsFor(8080, QStringLiteral("ab12"));
    EXPECT_EQ(AppRealtimeService::connectionUri(options).toString(),
        u"wss://localhost:8080/app/ab12?protocol=7&client=dovrenta-desktop&version=1.0&flash=false");
    options.reverbScheme = QStringLiteral("http");
    options.reverbPort.clear();
    EXPECT_EQ(AppRealtimeService::connectionUri(options).toString(),
        u"ws://localhost/app/ab12?protocol=7&client=dovrenta-desktop&version=1.0&flash=false");
    EXPECT_EQ(AppRealtimeService::channelNamesFor(QStringLiteral("T")),
        (QStringList { QStringLiteral("private-tenants.T.operations"),
            QStringLiteral("private-tenants.T.pos.table-locks") }));
    EXPECT_EQ(AppRealtimeService::channelNamesFor(std::nullopt),
        (QStringList { QStringLiteral("private-operations"), QStringLiteral("private-pos.table-locks") }));
    std::vector<long> delays;
    for (int attempt = 0; attempt < 7; ++attempt) {
        delays.push_back(long(AppRealtimeService::reconnectDelay(attempt).count()));
    }
    EXPECT_EQ(delays, (std::vector<long> { 1, 2, 4, 8, 16, 30, 30 }));

    const AppRealtimeEvent event { QStringLiteral("operations.changed"),
        Json { { "event_id", 7 }, { "domains", { " Orders ", "", "BILLS", 3 } } } };
    EXPECT_EQ(event.eventId(), u"7");
    EXPECT_EQ(event.domains(),
        (QSet<QString> { QStringLiteral("orders"), QStringLiteral("bills"), QStringLiteral("3") }));
    EXPECT_EQ(decodeRealtimeMap(Json(" {\"a\":1} ")), (Json { { "a", 1 } }));
    EXPECT_EQ(decodeRealtimeMap(Json("[1]")), std::nullopt);
    EXPECT_EQ(decodeRealtimeMap(Json("not json")), std::nullopt);
}

// The live channel against the sandbox's realtime server, signed in as an admin.
class AppRealtimeServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.signIn(QStringLiteral("9847000002"));
        tenantId = f.session.sandbox.service().store().tenants().front().id;
        service = std::make_unique<AppRealtimeService>(AppRealtimeService::channelNamesFor(tenantId),
            f.session.container.read(httpClientProvider), f.realtimeOptions());
        // The server's own notices (subscription confirmations) pass through too; they are not looked at
        // here.
        QObject::connect(
            service.get(), &AppRealtimeService::eventReceived, [this](const AppRealtimeEvent& event) {
                if (!event.event.startsWith(u"pusher_internal:")) {
                    events.push_back(event);
                }
            });
    }

    sandbox::PusherServer& pusher() { return f.session.sandbox.service().pusher(); }

    // The subscribe frames the server got, in order.
    std::vector<Json> subscribeFrames()
    {
        std::vector<Json> frames;
        for (const auto& received : pusher().receivedFrames()) {
            if (json::readText(received.frame, "event") == u"pusher:subscribe") {
                frames.push_back(received.frame);
            }
        }
        return frames;
    }

    void awaitSubscriptions(std::size_t count)
    {
        f.settle([&] { return subscribeFrames().size() >= count; });
        // The server has the frames; let its confirmations be read too.
        f.settle([&] { return pusher().openConnections() == 1; });
    }

    test::SyncFixture f;
    QString tenantId;
    std::unique_ptr<AppRealtimeService> service;
    std::vector<AppRealtimeEvent> events;
};

TEST_F(AppRealtimeServiceTest, SubscribesBothChannelsWithTheirAuthorisationsInOrder)
{
    service->start();
    awaitSubscriptions(2);
    const QStringList channels = AppRealtimeService::channelNamesFor(tenantId);
    const auto authorisations = f.session.sandbox.requestsTo(QStringLiteral("/broadcasting/auth"));
    ASSERT_EQ(authorisations.size(), 2);
    const std::vector<Json> frames = subscribeFrames();
    const QString socketId = pusher().receivedFrames().front().socketId;
    for (int index = 0; index < 2; ++index) {
        const Json body = authorisations[index].json().value();
        EXPECT_EQ(json::readText(body, "channel_name"), channels[index]);
        EXPECT_EQ(json::readText(body, "socket_id"), socketId);
        EXPECT_EQ(frames[std::size_t(index)],
            (Json { { "event", "pusher:subscribe" },
                { "data",
                    { { "auth", pusher().signature(socketId, channels[index]).toStdString() },
                        { "channel", channels[index].toStdString() } } } }));
    }
    f.settle([&] { return pusher().subscribedChannels(socketId).size() == 2; });
    EXPECT_TRUE(events.empty()); // the first subscription brings no catch-up

    pusher().pingAll();
    f.settle([&] {
        const auto& received = pusher().receivedFrames();
        return !received.isEmpty()
            && received.back().frame == Json { { "event", "pusher:pong" }, { "data", Json::object() } };
    });
}

TEST_F(AppRealtimeServiceTest, EventsArriveOnceAndAReconnectionCatchesUp)
{
    service->start();
    awaitSubscriptions(2);
    f.settle(
        [&] { return pusher().subscribedChannels(pusher().receivedFrames().front().socketId).size() == 2; });
    const QString channel = sandbox::operationsChannel(tenantId);
    pusher().publish(channel, QStringLiteral("operations.changed"),
        Json { { "event_id", "e1" }, { "domains", { "orders" } } });
    pusher().publish(channel, QStringLiteral("operations.changed"),
        Json { { "event_id", "e1" }, { "domains", { "orders" } } });
    pusher().publish(sandbox::tableLocksChannel(tenantId), QStringLiteral("table.locked"),
        Json { { "dining_table_id", "t1" } });
    pusher().publish(channel, QStringLiteral("operations.changed"), Json { { "domains", { "kitchen" } } });
    f.settle([&] { return events.size() == 3; });
    EXPECT_EQ(events[0].eventId(), u"e1");
    EXPECT_EQ(events[1].event, u"table.locked");
    EXPECT_EQ(events[1].data, (Json { { "dining_table_id", "t1" } }));
    EXPECT_EQ(events[2].domains(), QSet<QString> { QStringLiteral("kitchen") });

    // The server goes away: a new connection after 1 s, subscribed again, then one catch-up.
    pusher().disconnectAll();
    f.settle([&] { return f.clock.pendingSleeps() > 0; });
    EXPECT_EQ(f.clock.requestedSleeps().back(), milliseconds(seconds(1)));
    f.clock.advance(seconds(1));
    awaitSubscriptions(4);
    f.settle([&] { return events.size() == 4; });
    EXPECT_EQ(events[3].event, u"app.catch_up");
    EXPECT_EQ(events[3].domains(), QSet<QString> { QStringLiteral("*") });
    EXPECT_EQ(pusher().connectionCount(), 2);
}

TEST_F(AppRealtimeServiceTest, DeepFramesAreDroppedAndAnOversizedMessageEndsTheConnection)
{
    service->start();
    awaitSubscriptions(2);
    f.settle(
        [&] { return pusher().subscribedChannels(pusher().receivedFrames().front().socketId).size() == 2; });
    // Objects nested a hundred thousand deep, as JSON and as the text of a JSON string.
    const auto deep = [](const QString& quote) -> QString {
        const QString level = QStringLiteral("{") + quote + QStringLiteral("a") + quote + QStringLiteral(":");
        return level.repeated(100000) + QStringLiteral("1") + QStringLiteral("}").repeated(100000);
    };
    // A frame too deep to read is dropped; data too deep to read (JSON text
    // inside the frame) reads as none, and the event itself arrives.
    pusher().sendRawToAll(uR"({"event":"operations.changed","data":)" + deep(QStringLiteral("\"")) + u'}');
    pusher().sendRawToAll(uR"({"event":"table.locked","data":")" + deep(QStringLiteral("\\\"")) + u"\"}");
    f.settle([&] { return events.size() == 1; });
    EXPECT_EQ(events[0].event, u"table.locked");
    EXPECT_EQ(events[0].data, Json::object());

    pusher().sendRawToAll(QString(int(AppRealtimeService::maxMessageBytes) + 1, u' '));
    f.settle([&] { return pusher().openConnections() == 0 && f.clock.pendingSleeps() > 0; });
    EXPECT_EQ(f.clock.requestedSleeps().back(), milliseconds(seconds(1)));
    f.clock.advance(seconds(1));
    awaitSubscriptions(4);
    f.settle([&] { return events.size() == 2; });
    EXPECT_EQ(events[1].event, u"app.catch_up");
}

TEST_F(AppRealtimeServiceTest, ARefusedAuthorisationIsRetriedAtOnceThenWithBackOff)
{
    test::runTask(f.session.container.read(secureTokenStorageProvider)->clear());
    service->start();
    f.settle([&] { return f.clock.pendingSleeps() > 0; });
    EXPECT_EQ(f.clock.requestedSleeps(), std::vector<milliseconds> { milliseconds(0) });
    for (const int delay : { 0, 1, 2, 4 }) {
        const auto before = f.clock.requestedSleeps().size();
        f.clock.advance(seconds(delay));
        f.settle([&] { return f.clock.requestedSleeps().size() > before; });
    }
    EXPECT_EQ(f.clock.requestedSleeps(),
        (std::vector<milliseconds> { milliseconds(0), seconds(1), seconds(2), seconds(4), seconds(8) }));
    EXPECT_TRUE(subscribeFrames().empty());
    EXPECT_EQ(pusher().connectionCount(), 5);
}

TEST_F(AppRealtimeServiceTest, AServerThatCannotBeReachedIsTriedAgainLessAndLessOften)
{
    f.takeServiceDown();
    service->start();
    std::vector<milliseconds> expected;
    for (const int delay : { 1, 2, 4, 8, 16, 30, 30 }) {
        f.settle([&] { return f.clock.pendingSleeps() > 0; });
        expected.push_back(seconds(delay));
        EXPECT_EQ(f.clock.requestedSleeps(), expected);
        f.clock.advance(seconds(delay));
    }
    f.settle([&] { return f.clock.requestedSleeps().size() > expected.size(); });
    service->stop(); // the pending reconnection is cancelled
    f.clock.advance(seconds(60));
    f.settle([&] { return f.clock.pendingSleeps() == 0; });
    EXPECT_EQ(f.clock.requestedSleeps().size(), expected.size() + 1);
    EXPECT_EQ(f.session.sandbox.service().pusher().connectionCount(), 0);
}

} // namespace
} // namespace dovrenta
