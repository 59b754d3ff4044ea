#pragma once

#include "core/utils/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWebSocket>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace dovrenta::sandbox {

// The rules of the realtime server, as a hosted one has them.
struct PusherLimits {
    // Announced to each connection in "pusher:connection_established".
    std::chrono::seconds activityTimeout { 120 };
    // A connection that sent nothing for this long is closed with 4201.
    std::chrono::milliseconds inactivityLimit { std::chrono::seconds(150) };
    // The most connections open at once; 0: no limit. One more is refused with 4100.
    int maxConnections = 0;
    // The largest event data (its JSON text) that publish() sends; 0: no limit.
    qint64 maxEventBytes = 10 * 1024;
};

// The sandbox's realtime server: the Pusher channel protocol, version 7, over
// the WebSocket connections that the HTTP server hands over. A client that
// opens "/app/<key>?protocol=7" is told its socket id; it subscribes private
// channels with the signature that "/broadcasting/auth" made, answers pings
// and receives what tests publish. It keeps a real server's rules (see
// PusherLimits): a connection that sends nothing is closed, a refused
// subscription is answered with "pusher:subscription_error", and every error
// that ends a connection closes it with the error's code. Every frame a
// client sent is kept for tests to inspect.
class PusherServer : public QObject {
    Q_OBJECT

public:
    // `appSecret` signs channel authorisations; it never leaves the sandbox.
    // By default the key is the one this build's application uses, and the
    // secret is made for the run.
    explicit PusherServer(
        QString appKey = compiledAppKey(), QByteArray appSecret = randomSecret(), QObject* parent = nullptr);
    ~PusherServer() override;

    static QString compiledAppKey();
    static QByteArray randomSecret();

    const QString& appKey() const { return appKey_; }
    // The key and secret that a realtime server elsewhere shares with the sandbox.
    void setCredentials(QString appKey, QByteArray appSecret);
    const PusherLimits& limits() const { return limits_; }
    void setLimits(const PusherLimits& limits) { limits_ = limits; }
    // Also hands each published event to `relay` (a realtime server elsewhere).
    using Relay = std::function<void(const QString& channel, const QString& event, const QByteArray& data)>;
    void setRelay(Relay relay) { relay_ = std::move(relay); }

    // "<key>:<hex HMAC-SHA256 of "<socketId>:<channel>" with the secret>".
    QString signature(const QString& socketId, const QString& channel) const;

    // Takes over an upgraded connection: checks its path and protocol, then
    // establishes it (or sends the protocol's error and closes it).
    void accept(std::unique_ptr<QWebSocket> socket);

    // Sends `event` with `data` to every connection subscribed to `channel`;
    // the number of connections reached. Data over the size limit is not sent.
    int publish(const QString& channel, const QString& event, const Json& data);
    // Sends "pusher:ping" to every connection.
    void pingAll();
    // Sends `text` as it is to every connection, as a broken or hostile server might.
    void sendRawToAll(const QString& text);
    // Closes every connection, as a restarting server would.
    void disconnectAll();
    // Sends "pusher:error" with `code` to every connection and closes it with that code.
    void closeAll(int code, const QString& message);
    // Sends "pusher:error" with `code` to every connection and leaves it open.
    void sendErrorToAll(int code, const QString& message);
    // Nothing more is sent to the connections open now nor read from them
    // (their frames are still kept in receivedFrames()), and their sockets
    // stay open: a line that died without a close.
    void stallOpenConnections();
    // Each connection is closed (going away) right after its subscription of
    // `channels` channels is confirmed, as a proxy that drops the line after
    // each subscription; 0: never.
    void setDropAfterSubscriptions(qsizetype channels) { dropAfterChannels_ = channels; }

    struct ReceivedFrame {
        QString socketId;
        Json frame;
    };
    const QList<ReceivedFrame>& receivedFrames() const { return received_; }
    void clearReceivedFrames() { received_.clear(); }
    // How many connections were established since the start, and are open now.
    int connectionCount() const { return established_; }
    int openConnections() const;
    QSet<QString> subscribedChannels(const QString& socketId) const;

Q_SIGNALS:
    void frameReceived();

private:
    struct Connection;

    void establish(std::unique_ptr<QWebSocket> socket);
    void refuse(std::unique_ptr<QWebSocket> socket, int code, const QString& message);
    void handleFrame(Connection& connection, const QString& text);
    void subscribe(Connection& connection, const Json& data);
    void drop(QWebSocket* socket);
    void send(Connection& connection, const QString& text);
    void closeWithError(Connection& connection, int code, const QString& message);
    // Closes the connection with 4201 once it has sent nothing for the inactivity limit.
    QCoro::Task<> watchActivity(QPointer<QWebSocket> socket);
    Connection* find(const QWebSocket* socket) const;
    QList<QPointer<QWebSocket>> openSockets() const;

    QString appKey_;
    QByteArray appSecret_;
    PusherLimits limits_;
    Relay relay_;
    std::vector<std::unique_ptr<Connection>> connections_;
    QList<ReceivedFrame> received_;
    int established_ = 0;
    qsizetype dropAfterChannels_ = 0;
};

} // namespace dovrenta::sandbox
