#include "pusher_relay.h"

#include "core/utils/clock.h"
#include "core/utils/json.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace dovrenta::sandbox {

PusherRelay::PusherRelay(QUrl server, QString appId, QString appKey, QByteArray appSecret, QObject* parent)
    : QObject(parent)
    , server_(std::move(server))
    , appId_(std::move(appId))
    , appKey_(std::move(appKey))
    , appSecret_(std::move(appSecret))
{ }

QString PusherRelay::signedQuery(const QString& path, const QString& appKey, const QByteArray& appSecret,
    const QByteArray& body, qint64 timestamp)
{
    // The parameters in the order of their names, as the signature needs them.
    const QString query
        = QStringLiteral("auth_key=%1&auth_timestamp=%2&auth_version=1.0&body_md5=%3")
              .arg(appKey)
              .arg(timestamp)
              .arg(QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex()));
    const QByteArray signature = QMessageAuthenticationCode::hash(
        (u"POST\n" + path + u'\n' + query).toUtf8(), appSecret, QCryptographicHash::Sha256);
    return query + u"&auth_signature=" + QString::fromLatin1(signature.toHex());
}

void PusherRelay::publish(const QString& channel, const QString& event, const QByteArray& data)
{
    const QString path = u"/apps/" + appId_ + u"/events";
    const QByteArray body = QByteArray::fromStdString(json::dump(Json { { "name", event.toStdString() },
        { "channels", Json::array({ channel.toStdString() }) }, { "data", data.toStdString() } }));
    QUrl url = server_;
    url.setPath(path);
    url.setQuery(signedQuery(path, appKey_, appSecret_, body, Clock::current().now().toSecsSinceEpoch()));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply* reply = network_.post(request, body);
    connect(reply, &QNetworkReply::finished, reply, [reply, event] {
        if (reply->error() != QNetworkReply::NoError) {
            qWarning().noquote() << "Sandbox realtime relay: event" << event
                                 << "not taken:" << reply->errorString();
        }
        reply->deleteLater();
    });
}

} // namespace dovrenta::sandbox

#include "moc_pusher_relay.cpp"
