#include "pusher_server.h"

#include "dovrenta/build_options.h"

#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>

namespace dovrenta::sandbox {

namespace {

// The protocol's error codes (4000-4099: the client must not reconnect as it is).
constexpr int appDoesNotExist = 4001;
constexpr int unsupportedProtocol = 4007;
constexpr int unauthorized = 4009;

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
    establish(std::move(socket));
}

void PusherServer::refuse(std::unique_ptr<QWebSocket> socket, int code, const QString& message)
{
    socket->sendTextMessage(frameText(
        QStringLiteral("pusher:error"), Json { { "code", code }, { "message", message.toStdString() } }));
    socket->close();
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
    connections_.push_back(std::move(connection));
    ++established_;
    raw->sendTextMessage(frameText(QStringLiteral("pusher:connection_established"),
        Json { { "socket_id", state->socketId.toStdString() }, { "activity_timeout", 120 } }));
}

void PusherServer::handleFrame(Connection& connection, const QString& text)
{
    const std::optional<Json> frame = json::parse(text.toUtf8());
    if (!frame || !frame->is_object()) {
        return;
    }
    received_.append({ connection.socketId, *frame });
    const QString event = json::readText(*frame, "event");
    if (event == u"pusher:ping") {
        connection.socket->sendTextMessage(frameText(QStringLiteral("pusher:pong"), Json::object()));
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
        connection.socket->sendTextMessage(frameText(QStringLiteral("pusher:error"),
            Json { { "code", unauthorized }, { "message", "Invalid signature" } }));
        return;
    }
    connection.channels.insert(channel);
    connection.socket->sendTextMessage(
        frameText(QStringLiteral("pusher_internal:subscription_succeeded"), Json::object(), channel));
}

int PusherServer::publish(const QString& channel, const QString& event, const Json& data)
{
    int reached = 0;
    for (const auto& connection : connections_) {
        if (connection->channels.contains(channel)) {
            connection->socket->sendTextMessage(frameText(event, data, channel));
            ++reached;
        }
    }
    return reached;
}

void PusherServer::pingAll()
{
    for (const auto& connection : connections_) {
        connection->socket->sendTextMessage(frameText(QStringLiteral("pusher:ping"), Json::object()));
    }
}

void PusherServer::sendRawToAll(const QString& text)
{
    for (const auto& connection : connections_) {
        connection->socket->sendTextMessage(text);
    }
}

void PusherServer::disconnectAll()
{
    // close() may report disconnected() at once, which drops its connection from the list: the
    // sockets are closed from a copy of it.
    QList<QPointer<QWebSocket>> sockets;
    for (const auto& connection : connections_) {
        sockets.append(connection->socket.get());
    }
    for (const QPointer<QWebSocket>& socket : sockets) {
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
