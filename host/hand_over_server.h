#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <chrono>

class QLocalSocket;

namespace dovrenta::host {
class HandOverReader;
}

namespace dovrenta::host {

// The running instance's end of the hand-over: a local socket that only the same
// user can reach (owner-only access, in the user's runtime folder). Every valid
// hand-over reports its link, if any, and then asks for the window to come to
// the front; a connection that breaks the protocol or stays too long is dropped.
class HandOverServer : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds connectionTimeout { 5 };

    explicit HandOverServer(QObject* parent = nullptr);

    // Listens at `socketPath`. The caller holds the single-instance lock, so a
    // socket file left there by an instance that died is removed first.
    bool listen(const QString& socketPath);
    QString errorString() const { return server_.errorString(); }

Q_SIGNALS:
    void appLinkReceived(const QString& link);
    void bringToFrontRequested();

private:
    void acceptConnections();
    void readFrom(QLocalSocket& socket, HandOverReader& reader);

    QLocalServer server_;
};

} // namespace dovrenta::host
