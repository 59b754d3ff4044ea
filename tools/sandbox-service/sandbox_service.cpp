#include "sandbox_service.h"

#include "branding_routes.h"
#include "session_routes.h"
#include "translation_routes.h"

#include <QHttpServer>
#include <QTcpSocket>
#include <QTimer>

#include <exception>

namespace dovrenta::sandbox {

SandboxService::SandboxService(QObject* parent)
    : SandboxService(SandboxStore::builtIn(), SandboxCertificates::generate(), parent)
{
}

SandboxService::SandboxService(SandboxStore store, SandboxCertificates certificates, QObject* parent)
    : QObject(parent), store_(std::move(store)), certificates_(std::move(certificates))
{
    addRoutes();
}

SandboxService::~SandboxService() = default;

QString SandboxService::apiRoot()
{
    return QStringLiteral("/api/v1");
}

void SandboxService::addRoutes()
{
    router_.add("GET", apiRoot() + QStringLiteral("/health"),
                [](const SandboxRequest&, const RouteParams&) { return successReply(Json{{"ok", true}}); });
    addTenantRoutes(router_, sessions_, [this] { return baseUrl(); });
    addAuthRoutes(router_, sessions_);
    addBrandingRoutes(router_, store_);
    addTranslationRoutes(router_);
}

quint16 SandboxService::start(quint16 port, const QHostAddress& address)
{
    stop();
    auto http = std::make_unique<QHttpServer>();
    http->sslSetup(certificates_.serverConfiguration());
    // No routes of QHttpServer's own: every request reaches handle(), which
    // applies the overrides before the router.
    http->setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        handle(request, std::move(responder));
    });
    port_ = http->listen(address, port);
    if (port_ != 0) {
        http_ = std::move(http);
    }
    return port_;
}

void SandboxService::stop()
{
    // The connections are children of the server: they close with it.
    http_.reset();
    port_ = 0;
}

QUrl SandboxService::baseUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("localhost"));
    if (port_ != 443) {
        url.setPort(port_);
    }
    url.setPath(apiRoot());
    return url;
}

void SandboxService::setOverride(const QString& path, ResponseOverride override, const QByteArray& method)
{
    overrides_.set(path, method, std::move(override));
}

void SandboxService::handle(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    SandboxRequest recorded = SandboxRequest::from(request);
    log_.record(recorded);
    respond(*responder.socket(), recorded, overrides_.find(recorded.method, recorded.path).value_or(ResponseOverride{}));
}

void SandboxService::respond(QTcpSocket& socket, const SandboxRequest& request, const ResponseOverride& override)
{
    switch (override.action) {
    case ResponseOverride::Action::Hang:
        return;
    case ResponseOverride::Action::Close:
        socket.disconnectFromHost();
        return;
    case ResponseOverride::Action::Answer:
        override.reply.writeTo(socket);
        return;
    case ResponseOverride::Action::PassThrough:
        if (override.wait.count() == 0) {
            answer(request).writeTo(socket);
            return;
        }
        // Tied to the socket: nothing runs when the connection goes first, and
        // a client that closed its side meanwhile gets nothing.
        QTimer::singleShot(override.wait, &socket, [this, &socket, request] {
            if (socket.state() == QAbstractSocket::ConnectedState) {
                answer(request).writeTo(socket);
            }
        });
        return;
    }
}

SandboxReply SandboxService::answer(const SandboxRequest& request) const
{
    try {
        return router_.dispatch(request);
    } catch (const std::exception& error) {
        return failureReply(500, 300, QStringLiteral("Sandbox endpoint failed: %1").arg(QString::fromUtf8(error.what())));
    }
}

} // namespace dovrenta::sandbox
