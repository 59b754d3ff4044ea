#pragma once

#include "core/utils/json.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

class QWebSocket;

namespace dovrenta::sandbox {

// The sandbox's realtime server: the Pusher channel protocol, version 7, over
// the WebSocket connections that the HTTP server hands over. A client that
// opens "/app/<key>?protocol=7" is told its socket id; it subscribes private
// channels with the signature that "/broadcasting/auth" made, answers pings
// and receives what tests publish. Every frame a client sent is kept for
// tests to inspect.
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

    // "<key>:<hex HMAC-SHA256 of "<socketId>:<channel>" with the secret>".
    QString signature(const QString& socketId, const QString& channel) const;

    // Takes over an upgraded connection: checks its path and protocol, then
    // establishes it (or sends the protocol's error and closes it).
    void accept(std::unique_ptr<QWebSocket> socket);

    // Sends `event` with `data` to every connection subscribed to `channel`;
    // the number of connections reached.
    int publish(const QString& channel, const QString& event, const Json& data);
    // Sends "pusher:ping" to every connection.
    void pingAll();
    // Sends `text` as it is to every connection, as a broken or hostile server might.
    void sendRawToAll(const QString& text);
    // Closes every connection, as a restarting server would.
    void disconnectAll();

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

    QString appKey_;
    QByteArray appSecret_;
    std::vector<std::unique_ptr<Connection>> connections_;
    QList<ReceivedFrame> received_;
    int established_ = 0;
};

} // namespace dovrenta::sandbox
