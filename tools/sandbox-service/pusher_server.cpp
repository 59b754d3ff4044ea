#include "pusher_server.h"

#include "core/utils/clock.h"
#include "dovrenta/build_options.h"

#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>

namespace dovrenta::sandbox {

namespace {

// The protocol's error codes: 4000-4099 the client must not reconnect as it
// is, 4100-4199 it may after backing off, 4200-4299 at once.
constexpr int appDoesNotExist = 4001;
constexpr int unsupportedProtocol = 4007;
constexpr int overConnectionQuota = 4100;
constexpr int closedForInactivity = 4201;

QString frameText(const QString& event, const Json& data, const QString& channel = {})
{
    Json frame = Json { { "event", event.toStdString() } };
    if (!channel.isEmpty()) {
        frame["channel"] = channel.toStdString();
    }
    // Pusher carries the data of server events as JSON text.
    frame["data"] = json::dump(data);
    return QString::fromStdString(json::dump(frame));
}

QString newSocketId()
{
    auto* random = QRandomGenerator::global();
    return QStringLiteral("%1.%2")
        .arg(random->bounded(100000, 999999))
        .arg(random->bounded(1000000, 9999999));
}

} // namespace

struct PusherServer::Connection {
    std::unique_ptr<QWebSocket> socket;
    QString socketId;
    QSet<QString> channels;
    // On Clock::elapsed().
    std::chrono::milliseconds lastHeard { 0 };
    bool stalled = false;
};

PusherServer::PusherServer(QString appKey, QByteArray appSecret, QObject* parent)
    : QObject(parent)
    , appKey_(std::move(appKey))
    , appSecret_(std::move(appSecret))
{ }

PusherServer::~PusherServer()
{
    for (const auto& connection : connections_) {
        connection->socket->disconnect(this);
    }
}

void PusherServer::setCredentials(QString appKey, QByteArray appSecret)
{
    appKey_ = std::move(appKey);
    appSecret_ = std::move(appSecret);
}

QString PusherServer::compiledAppKey()
{
    return QString::fromUtf8(
        build_options::reverbAppKey.data(), qsizetype(build_options::reverbAppKey.size()));
}

QByteArray PusherServer::randomSecret()
{
    QByteArray secret(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(secret.data()), secret.size() / 4);
    return secret.toHex();
}

QString PusherServer::signature(const QString& socketId, const QString& channel) const
{
    const QByteArray digest = QMessageAuthenticationCode::hash(
        (socketId + u':' + channel).toUtf8(), appSecret_, QCryptographicHash::Sha256);
    return appKey_ + u':' + QString::fromLatin1(digest.toHex());
}

void PusherServer::accept(std::unique_ptr<QWebSocket> socket)
{
    const QUrl url = socket->requestUrl();
    if (url.path() != u"/app/" + appKey_) {
        refuse(std::move(socket), appDoesNotExist, QStringLiteral("Application does not exist"));
        return;
    }
    if (QUrlQuery(url).queryItemValue(QStringLiteral("protocol")) != u"7") {
        refuse(std::move(socket), unsupportedProtocol, QStringLiteral("Unsupported protocol version"));
        return;
    }
    if (limits_.maxConnections > 0 && openConnections() >= limits_.maxConnections) {
        refuse(std::move(socket), overConnectionQuota, QStringLiteral("Over connection quota"));
        return;
    }
    establish(std::move(socket));
}

void PusherServer::refuse(std::unique_ptr<QWebSocket> socket, int code, const QString& message)
{
    socket->sendTextMessage(frameText(
        QStringLiteral("pusher:error"), Json { { "code", code }, { "message", message.toStdString() } }));
    socket->close(QWebSocketProtocol::CloseCode(code), message);
    QWebSocket* raw = socket.release();
    connect(raw, &QWebSocket::disconnected, raw, &QObject::deleteLater);
}

void PusherServer::establish(std::unique_ptr<QWebSocket> socket)
{
    auto connection = std::make_unique<Connection>();
    connection->socketId = newSocketId();
    connection->socket = std::move(socket);
    QWebSocket* raw = connection->socket.get();
    Connection* state = connection.get();
    connect(raw, &QWebSocket::textMessageReceived, this,
        [this, state](const QString& text) { handleFrame(*state, text); });
    connect(raw, &QWebSocket::disconnected, this, [this, raw] { drop(raw); });
    state->lastHeard = Clock::current().elapsed();
    connections_.push_back(std::move(connection));
    ++established_;
    raw->sendTextMessage(frameText(QStringLiteral("pusher:connection_established"),
        Json { { "socket_id", state->socketId.toStdString() },
            { "activity_timeout", qint64(limits_.activityTimeout.count()) } }));
    watchActivity(raw);
}

QCoro::Task<> PusherServer::watchActivity(QPointer<QWebSocket> socket)
{
    QPointer<PusherServer> self(this);
    std::chrono::milliseconds wait = limits_.inactivityLimit;
    while (true) {
        co_await Clock::current().sleep(wait);
        Connection* connection = self && socket ? self->find(socket) : nullptr;
        if (connection == nullptr) {
            co_return;
        }
        const std::chrono::milliseconds quiet = Clock::current().elapsed() - connection->lastHeard;
        // A stalled line carries no close either.
        if (quiet >= self->limits_.inactivityLimit && !connection->stalled) {
            self->closeWithError(*connection, closedForInactivity,
                QStringLiteral("Did not receive any data in %1 seconds")
                    .arg(self->limits_.inactivityLimit.count() / 1000));
            co_return;
        }
        wait = connection->stalled ? self->limits_.inactivityLimit : self->limits_.inactivityLimit - quiet;
    }
}

PusherServer::Connection* PusherServer::find(const QWebSocket* socket) const
{
    const auto it = std::find_if(connections_.begin(), connections_.end(),
        [socket](const auto& connection) { return connection->socket.get() == socket; });
    return it == connections_.end() ? nullptr : it->get();
}

void PusherServer::send(Connection& connection, const QString& text)
{
    if (!connection.stalled) {
        connection.socket->sendTextMessage(text);
    }
}

void PusherServer::closeWithError(Connection& connection, int code, const QString& message)
{
    QPointer<QWebSocket> socket = connection.socket.get();
    send(connection,
        frameText(
            QStringLiteral("pusher:error"), Json { { "code", code }, { "message", message.toStdString() } }));
    // close() may report disconnected() at once, which drops the connection.
    socket->close(QWebSocketProtocol::CloseCode(code), message);
}

void PusherServer::handleFrame(Connection& connection, const QString& text)
{
    const std::optional<Json> frame = json::parse(text.toUtf8());
    if (!frame || !frame->is_object()) {
        return;
    }
    // Kept even from a stalled line, so that tests see what the client sent.
    received_.append({ connection.socketId, *frame });
    if (connection.stalled) {
        Q_EMIT frameReceived();
        return; // lost on the way
    }
    connection.lastHeard = Clock::current().elapsed();
    const QString event = json::readText(*frame, "event");
    if (event == u"pusher:ping") {
        send(connection, frameText(QStringLiteral("pusher:pong"), Json::object()));
    } else if (event == u"pusher:subscribe") {
        subscribe(connection, json::readObject(*frame, "data"));
    }
    Q_EMIT frameReceived();
}

void PusherServer::subscribe(Connection& connection, const Json& data)
{
    const QString channel = json::readText(data, "channel");
    const bool isPrivate = channel.startsWith(u"private-");
    if (channel.isEmpty()
        || (isPrivate && json::readText(data, "auth") != signature(connection.socketId, channel))) {
        send(connection,
            frameText(QStringLiteral("pusher:subscription_error"),
                Json { { "type", "AuthError" }, { "error", "The connection is unauthorized." },
                    { "status", 401 } },
                channel));
        return;
    }
    connection.channels.insert(channel);
    send(connection,
        frameText(QStringLiteral("pusher_internal:subscription_succeeded"), Json::object(), channel));
    if (dropAfterChannels_ > 0 && connection.channels.size() >= dropAfterChannels_) {
        connection.socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    }
}

int PusherServer::publish(const QString& channel, const QString& event, const Json& data)
{
    const QByteArray text = QByteArray::fromStdString(json::dump(data));
    if (limits_.maxEventBytes > 0 && text.size() > limits_.maxEventBytes) {
        qWarning().noquote() << "Sandbox realtime: event" << event << "of" << text.size()
                             << "bytes is over the limit, not sent";
        return 0;
    }
    if (relay_) {
        relay_(channel, event, text);
    }
    int reached = 0;
    for (const auto& connection : connections_) {
        if (connection->channels.contains(channel)) {
            send(*connection, frameText(event, data, channel));
            ++reached;
        }
    }
    return reached;
}

void PusherServer::pingAll()
{
    sendRawToAll(frameText(QStringLiteral("pusher:ping"), Json::object()));
}

void PusherServer::sendRawToAll(const QString& text)
{
    for (const auto& connection : connections_) {
        send(*connection, text);
    }
}

void PusherServer::stallOpenConnections()
{
    for (const auto& connection : connections_) {
        connection->stalled = true;
    }
}

void PusherServer::sendErrorToAll(int code, const QString& message)
{
    sendRawToAll(frameText(
        QStringLiteral("pusher:error"), Json { { "code", code }, { "message", message.toStdString() } }));
}

void PusherServer::closeAll(int code, const QString& message)
{
    for (const QPointer<QWebSocket>& socket : openSockets()) {
        if (Connection* connection = socket ? find(socket) : nullptr) {
            closeWithError(*connection, code, message);
        }
    }
}

QList<QPointer<QWebSocket>> PusherServer::openSockets() const
{
    // close() may report disconnected() at once, which drops its connection
    // from the list: callers close the sockets from this copy of it.
    QList<QPointer<QWebSocket>> sockets;
    for (const auto& connection : connections_) {
        sockets.append(connection->socket.get());
    }
    return sockets;
}

void PusherServer::disconnectAll()
{
    for (const QPointer<QWebSocket>& socket : openSockets()) {
        if (socket) {
            socket->close(QWebSocketProtocol::CloseCodeGoingAway);
        }
    }
}

int PusherServer::openConnections() const
{
    return int(connections_.size());
}

QSet<QString> PusherServer::subscribedChannels(const QString& socketId) const
{
    for (const auto& connection : connections_) {
        if (connection->socketId == socketId) {
            return connection->channels;
        }
    }
    return {};
}

void PusherServer::drop(QWebSocket* socket)
{
    const auto it = std::find_if(connections_.begin(), connections_.end(),
        [socket](const auto& connection) { return connection->socket.get() == socket; });
    if (it == connections_.end()) {
        return;
    }
    // Deleted once the signal that got here has returned.
    socket->disconnect(this);
    (*it)->socket.release()->deleteLater();
    connections_.erase(it);
}

} // namespace dovrenta::sandbox

#include "moc_pusher_server.cpp"
