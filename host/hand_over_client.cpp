/*
 * Sends a hand-over as one coroutine: it connects, writes the link frame and the front request
 * together, then waits for the other side to hang up. The result tells only whether the connection
 * was made, not whether the wait ended in time.
 */
#include "host/hand_over_client.h"

#include "host/hand_over_protocol.h"
#include "host/hand_over_server.h"
#include "host/host_log.h"

#include <QCoroLocalSocket>
#include <QLocalSocket>

namespace dovrenta::host {

namespace {
constexpr std::chrono::seconds connectTimeout { 2 };
}

QCoro::Task<bool> sendHandOver(QString socketPath, std::optional<QString> link)
{
    QLocalSocket socket;
    if (!co_await qCoro(socket).connectToServer(socketPath, QIODevice::ReadWrite, connectTimeout)) {
        qCDebug(lcHost) << "No running instance answered at" << socketPath;
        co_return false;
    }
    QByteArray message;
    if (link) {
        const QByteArray bytes = link->toUtf8();
        // A link of 8192 bytes still fits; at 8193 it is left out, but the request to come to the
        // front is sent all the same.
        if (bytes.size() <= maxHandOverPayload) {
            message += encodeHandOver(HandOverType::AppLink, bytes);
        } else {
            qCWarning(lcHost) << "The link is too long to hand over:" << bytes.size() << "bytes";
        }
    }
    message += encodeHandOver(HandOverType::BringToFront);
    socket.write(message);
    // The running instance closes the connection once it has handled the hand-over.
    co_await qCoro(socket).waitForDisconnected(HandOverServer::connectionTimeout);
    co_return true;
}

} // namespace dovrenta::host
