#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace dovrenta::test {

struct HttpsAnswer {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0; // 0: no HTTP answer
    QByteArray contentType;
    QByteArray body;
};

// A real HTTPS client for tests of the sandbox. With a certificate it trusts
// that authority and nothing else; without one it has the system's trust only.
class HttpsTestClient {
public:
    explicit HttpsTestClient(const std::optional<QSslCertificate>& trusted = std::nullopt);

    // Starts a request; the reply belongs to the caller.
    std::unique_ptr<QNetworkReply> start(const QByteArray& method, const QUrl& url,
        const QByteArray& body = {}, const QList<QPair<QByteArray, QByteArray>>& headers = {},
        std::chrono::milliseconds transferTimeout = std::chrono::seconds(10));
    // Sends a request and waits for its end.
    HttpsAnswer send(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
        const QList<QPair<QByteArray, QByteArray>>& headers = {},
        std::chrono::milliseconds transferTimeout = std::chrono::seconds(10));
    static HttpsAnswer finish(QNetworkReply& reply);

private:
    QNetworkAccessManager manager_;
    QSslConfiguration tls_;
};

} // namespace dovrenta::test
