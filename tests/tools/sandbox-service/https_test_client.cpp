#include "https_test_client.h"

#include "run_task.h"

#include <QBuffer>
#include <QNetworkRequest>

namespace dovrenta::test {

HttpsTestClient::HttpsTestClient(const std::optional<QSslCertificate>& trusted)
    : tls_(QSslConfiguration::defaultConfiguration())
{
    if (trusted) {
        tls_.setCaCertificates({ *trusted });
    }
}

std::unique_ptr<QNetworkReply> HttpsTestClient::start(const QByteArray& method, const QUrl& url,
    const QByteArray& body, const QList<QPair<QByteArray, QByteArray>>& headers,
    std::chrono::milliseconds transferTimeout)
{
    QNetworkRequest request(url);
    request.setSslConfiguration(tls_);
    request.setTransferTimeout(int(transferTimeout.count()));
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    auto* payload = new QBuffer;
    payload->setData(body);
    QNetworkReply* reply = manager_.sendCustomRequest(request, method, payload);
    payload->setParent(reply);
    return std::unique_ptr<QNetworkReply>(reply);
}

HttpsAnswer HttpsTestClient::send(const QByteArray& method, const QUrl& url, const QByteArray& body,
    const QList<QPair<QByteArray, QByteArray>>& headers, std::chrono::milliseconds transferTimeout)
{
    const std::unique_ptr<QNetworkReply> reply = start(method, url, body, headers, transferTimeout);
    return finish(*reply);
}

HttpsAnswer HttpsTestClient::finish(QNetworkReply& reply)
{
    waitUntil([&] { return reply.isFinished(); }, std::chrono::seconds(20));
    return { reply.error(), reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
        reply.rawHeader("Content-Type"), reply.isOpen() ? reply.readAll() : QByteArray() };
}

} // namespace dovrenta::test
