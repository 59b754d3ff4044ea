/*
 * Receives hand-overs from later starts and turns them into signals. Each connection gets its own
 * HandOverReader, fed from readyRead, and the messages it yields are emitted at once in arrival
 * order. Whether a connection completes, breaks the protocol, is closed by the peer or times out,
 * its socket goes through deleteLater().
 */
#include "host/hand_over_server.h"

#include "host/hand_over_protocol.h"
#include "host/host_log.h"

#include <QLocalSocket>
#include <QTimer>

#include <memory>

namespace dovrenta::host {

namespace {

void drop(QLocalSocket* socket)
{
    socket->abort();
    socket->deleteLater();
}

} // namespace

HandOverServer::HandOverServer(QObject* parent)
    : QObject(parent)
{
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &HandOverServer::acceptConnections);
}

bool HandOverServer::listen(const QString& socketPath)
{
    QLocalServer::removeServer(socketPath);
    return server_.listen(socketPath);
}

void HandOverServer::acceptConnections()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        // The lambda shares ownership of the reader, which keeps a partial frame alive between two
        // readyRead signals.
        auto reader = std::make_shared<HandOverReader>();
        connect(
            socket, &QLocalSocket::readyRead, this, [this, socket, reader] { readFrom(*socket, *reader); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The socket is the timer's context: if it is deleted sooner, the timer does nothing.
        QTimer::singleShot(connectionTimeout, socket, [socket] { drop(socket); });
    }
}

void HandOverServer::readFrom(QLocalSocket& socket, HandOverReader& reader)
{
    while (socket.bytesAvailable() > 0 && !reader.isBroken()) {
        // One read takes at most 8192 bytes, while a full frame may have 8200, so a frame can span
        // two turns of the loop.
        for (const HandOverMessage& message : reader.read(socket.read(maxHandOverPayload))) {
            if (message.type == HandOverType::AppLink) {
                Q_EMIT appLinkReceived(message.link);
            } else {
                Q_EMIT bringToFrontRequested();
            }
        }
    }
    if (reader.isBroken()) {
        qCWarning(lcHost) << "Dropped a hand-over that broke the protocol";
        drop(&socket);
    } else if (reader.isComplete()) {
        socket.disconnectFromServer(); // tells the sender that the hand-over was handled
    }
}

} // namespace dovrenta::host
