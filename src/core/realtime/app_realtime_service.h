#pragma once

#include "core/config/app_config_options.h"
#include "core/realtime/app_realtime_event.h"
#include "core/realtime/delayed_call.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

class QWebSocket;

namespace dovrenta {

class HttpClient;

// The live channel: one WebSocket to the service's realtime server, which
// speaks the Pusher channel protocol, version 7. It subscribes the tenant's
// two private channels (each authorised through POST "/broadcasting/auth" of
// the configured HTTP client), answers the server's pings, reconnects with a
// growing delay, and hands every application event to its listeners once,
// synchronously, through eventReceived(). After a reconnection it adds one
// "app.catch_up" event for the domain "*", since what was sent meanwhile is lost.
class AppRealtimeService : public QObject {
    Q_OBJECT

public:
    // Reconnection delays by the number of attempts since the last complete
    // subscription: 1, 2, 4, 8, 16, then 30 s.
    static std::chrono::seconds reconnectDelay(int attempt);
    static constexpr int rememberedEventIds = 200;
    // The longest message (and frame) the channel takes; a longer one closes
    // the connection as soon as its length is known, and the channel reconnects.
    static constexpr quint64 maxMessageBytes = 1024 * 1024;

    AppRealtimeService(QStringList channelNames, std::shared_ptr<HttpClient> http,
        AppConfigOptions options = AppConfigOptions::compiled(), QObject* parent = nullptr);
    ~AppRealtimeService() override;

    // The operations and table-lock channels of the tenant, in this order.
    static QStringList channelNamesFor(const std::optional<QString>& tenantId);
    // scheme://host[:port]/app/<key>?protocol=7&client=...&version=1.0&flash=false
    static QUrl connectionUri(const AppConfigOptions& options);

    const QStringList& channelNames() const { return channels_; }
    bool isRunning() const { return running_; }

    // Marks the client running and, with a realtime configuration, connects
    // unless a connection exists or is being opened.
    void start();
    // Not running any more: a pending reconnection is cancelled and the
    // connection closed. The counters and the remembered event ids stay.
    void stop();
    // stop(), then the end of the events: eventsClosed() is emitted.
    void dispose();

Q_SIGNALS:
    // Every application event, once, and the synthetic "app.catch_up".
    void eventReceived(const dovrenta::AppRealtimeEvent& event);
    void eventsClosed();
    // The service accepted a connection (before the channels are subscribed).
    void connected();

private:
    void connectSocket();
    void handleMessage(const QString& text);
    void handleConnectionEnd();
    QCoro::Task<> subscribeChannels(quint64 connection, QString socketId);
    QCoro::Task<> subscribe(quint64 connection, QString socketId, QString channel);
    bool rememberEvent(const QString& eventId);
    void resetConnection();
    void restartConnection();
    void scheduleReconnect(bool immediate);
    void sendFrame(const QString& event, const Json& data);
    bool isCurrent(quint64 connection) const;

    QStringList channels_;
    std::shared_ptr<HttpClient> http_;
    AppConfigOptions options_;
    QWebSocket* socket_ = nullptr;
    // Identifies the current socket, so that answers for an older one are dropped.
    quint64 connection_ = 0;
    QSet<QString> subscribed_;
    QSet<QString> seenIds_;
    std::deque<QString> seenOrder_;
    DelayedCall reconnect_;
    bool running_ = false;
    bool disposed_ = false;
    int attempts_ = 0;
    // A failed subscription or protocol error is retried at once only the
    // first time after a complete subscription; later ones back off.
    bool immediateRetryUsed_ = false;
    int subscriptions_ = 0;
};

} // namespace dovrenta
