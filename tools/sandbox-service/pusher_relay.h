#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

namespace dovrenta::sandbox {

// Hands the sandbox's events to a Pusher-protocol server elsewhere through its
// HTTP events API (POST /apps/<id>/events, signed with the shared secret), so
// that the application can be paired with that server.
class PusherRelay : public QObject {
    Q_OBJECT

public:
    PusherRelay(QUrl server, QString appId, QString appKey, QByteArray appSecret, QObject* parent = nullptr);

    void publish(const QString& channel, const QString& event, const QByteArray& data);

    // The signed query of a request: auth_key, auth_timestamp, auth_version,
    // body_md5 and auth_signature.
    static QString signedQuery(const QString& path, const QString& appKey, const QByteArray& appSecret,
        const QByteArray& body, qint64 timestamp);

private:
    QUrl server_;
    QString appId_;
    QString appKey_;
    QByteArray appSecret_;
    QNetworkAccessManager network_;
};

} // namespace dovrenta::sandbox
