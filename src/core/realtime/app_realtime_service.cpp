#include "core/realtime/app_realtime_service.h"

#include "core/api/http_client.h"
#include "core/config/app_config.h"
#include "core/utils/clock.h"

#include <QDebug>
#include <QPointer>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>
#include <stdexcept>

namespace dovrenta {

namespace {

const QString catchUpEvent = QStringLiteral("app.catch_up");

} // namespace

std::chrono::seconds AppRealtimeService::reconnectDelay(int attempt)
{
    return std::chrono::seconds(std::min(1 << std::min(attempt, 5), 30));
}

AppRealtimeService::AppRealtimeService(
    QStringList channelNames, std::shared_ptr<HttpClient> http, AppConfigOptions options, QObject* parent)
    : QObject(parent)
    , channels_(std::move(channelNames))
    , http_(std::move(http))
    , options_(std::move(options))
{ }

AppRealtimeService::~AppRealtimeService()
{
    stop();
}

QStringList AppRealtimeService::channelNamesFor(const std::optional<QString>& tenantId)
{
    if (!tenantId) {
        return { QStringLiteral("private-operations"), QStringLiteral("private-pos.table-locks") };
    }
    const QString prefix = u"private-tenants." + *tenantId;
    return { prefix + u".operations", prefix + u".pos.table-locks" };
}

QUrl AppRealtimeService::connectionUri(const AppConfigOptions& options)
{
    QUrl url;
    url.setScheme(AppConfig::reverbUseTls(options) ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setHost(AppConfig::reverbHost(options));
    if (const std::optional<int> port = AppConfig::reverbPort(options)) {
        url.setPort(*port);
    }
    url.setPath(u"/app/" + QString::fromLatin1(QUrl::toPercentEncoding(AppConfig::reverbAppKey(options))),
        QUrl::StrictMode);
    QUrlQuery query;
    query.setQueryItems({ { QStringLiteral("protocol"), QStringLiteral("7") },
        { QStringLiteral("client"), QStringLiteral("dovrenta-desktop") },
        { QStringLiteral("version"), QStringLiteral("1.0") },
        { QStringLiteral("flash"), QStringLiteral("false") } });
    url.setQuery(query);
    return url;
}

void AppRealtimeService::start()
{
    if (disposed_) {
        return;
    }
    running_ = true;
    if (AppConfig::hasRealtimeConfig(options_) && socket_ == nullptr) {
        connectSocket();
    }
}

void AppRealtimeService::stop()
{
    running_ = false;
    reconnect_.cancel();
    QWebSocket* socket = socket_;
    resetConnection();
    if (socket != nullptr) {
        socket->close();
    }
}

void AppRealtimeService::dispose()
{
    stop();
    if (!disposed_) {
        disposed_ = true;
        Q_EMIT eventsClosed();
    }
}

void AppRealtimeService::connectSocket()
{
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket_ = socket;
    ++connection_;
    if (http_) {
        socket->setSslConfiguration(http_->settings().tls);
    }
    socket->setMaxAllowedIncomingFrameSize(maxMessageBytes);
    socket->setMaxAllowedIncomingMessageSize(maxMessageBytes);
    connect(socket, &QWebSocket::textMessageReceived, this, &AppRealtimeService::handleMessage);
    connect(socket, &QWebSocket::disconnected, this, &AppRealtimeService::handleConnectionEnd);
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
        &AppRealtimeService::handleConnectionEnd);
    socket->open(connectionUri(options_));
}

void AppRealtimeService::handleConnectionEnd()
{
    resetConnection();
    scheduleReconnect(false);
}

void AppRealtimeService::resetConnection()
{
    if (socket_ != nullptr) {
        // Its signals may still be on the way here; it goes once they are.
        socket_->disconnect(this);
        socket_->deleteLater();
        socket_ = nullptr;
    }
    subscribed_.clear();
}

void AppRealtimeService::restartConnection()
{
    QWebSocket* socket = socket_;
    resetConnection();
    if (socket != nullptr) {
        socket->close();
    }
    scheduleReconnect(!immediateRetryUsed_);
}

void AppRealtimeService::scheduleReconnect(bool immediate)
{
    if (!running_ || reconnect_.isPending()) {
        return;
    }
    std::chrono::milliseconds delay(0);
    if (immediate) {
        immediateRetryUsed_ = true;
    } else {
        delay = reconnectDelay(attempts_);
        ++attempts_;
    }
    // The call dies with the client, so `this` is alive when it runs.
    reconnect_.start(delay, [this] { start(); });
}

bool AppRealtimeService::isCurrent(quint64 connection) const
{
    return socket_ != nullptr && connection_ == connection;
}

void AppRealtimeService::sendFrame(const QString& event, const Json& data)
{
    if (socket_ != nullptr) {
        const Json frame { { "event", event.toStdString() }, { "data", data } };
        socket_->sendTextMessage(QString::fromStdString(json::dump(frame)));
    }
}

void AppRealtimeService::handleMessage(const QString& text)
{
    const std::optional<AppRealtimeEvent> frame = decodeRealtimeFrame(text);
    if (!frame) {
        return;
    }
    const QString& event = frame->event;
    if (event == u"pusher:connection_established") {
        Q_EMIT connected();
        const QString socketId = json::readText(frame->data, "socket_id");
        if (!socketId.isEmpty()) {
            subscribeChannels(connection_, socketId);
        }
    } else if (event == u"pusher:ping") {
        sendFrame(QStringLiteral("pusher:pong"), Json::object());
    } else if (event == u"pusher:error") {
        restartConnection();
    } else if (!event.startsWith(u"pusher:") && rememberEvent(frame->eventId())) {
        Q_EMIT eventReceived(*frame);
    }
}

QCoro::Task<> AppRealtimeService::subscribeChannels(quint64 connection, QString socketId)
{
    QPointer<AppRealtimeService> self(this);
    try {
        for (const QString& channel : channels_) {
            auto subscribing = subscribe(connection, socketId, channel);
            co_await std::move(subscribing);
            if (!self || !isCurrent(connection)) {
                co_return;
            }
        }
    } catch (const std::exception& error) {
        if (self && isCurrent(connection)) {
            qDebug() << "Realtime subscription failed:" << error.what();
            restartConnection();
        }
        co_return;
    }
    attempts_ = 0;
    immediateRetryUsed_ = false;
    if (++subscriptions_ > 1) {
        Q_EMIT eventReceived(AppRealtimeEvent { catchUpEvent, Json { { "domains", Json::array({ "*" }) } } });
    }
}

QCoro::Task<> AppRealtimeService::subscribe(quint64 connection, QString socketId, QString channel)
{
    if (subscribed_.contains(channel)) {
        co_return;
    }
    QPointer<AppRealtimeService> self(this);
    const auto http = http_;
    if (!http) {
        throw std::runtime_error("Broadcast authentication has no HTTP client.");
    }
    HttpRequest request;
    request.method = QStringLiteral("POST");
    request.path = QStringLiteral("/broadcasting/auth");
    request.body = QByteArray::fromStdString(json::dump(
        Json { { "socket_id", socketId.toStdString() }, { "channel_name", channel.toStdString() } }));
    request.skipAuthRefresh = true;
    auto sending = http->send(std::move(request));
    const HttpResponse response = co_await std::move(sending);
    if (!self || !isCurrent(connection)) {
        co_return; // the connection that asked is gone; the next one authorises again
    }
    // The authorisation is the object under "data" (the service's envelope),
    // or else the answer itself.
    const std::optional<Json> body = json::parse(response.body);
    const std::optional<Json> answer = body ? decodeRealtimeMap(*body) : std::nullopt;
    const Json* wrapped = answer ? json::find(*answer, "data") : nullptr;
    std::optional<Json> authorisation = wrapped ? decodeRealtimeMap(*wrapped) : std::nullopt;
    if (!authorisation) {
        authorisation = answer;
    }
    const Json* auth = authorisation ? json::find(*authorisation, "auth") : nullptr;
    if (auth == nullptr || auth->is_null()) {
        throw std::runtime_error("Broadcast authentication returned no signature.");
    }
    Json data = *authorisation;
    data["channel"] = channel.toStdString();
    sendFrame(QStringLiteral("pusher:subscribe"), data);
    subscribed_.insert(channel);
}

bool AppRealtimeService::rememberEvent(const QString& eventId)
{
    if (eventId.isEmpty()) {
        return true;
    }
    if (seenIds_.contains(eventId)) {
        return false;
    }
    seenIds_.insert(eventId);
    seenOrder_.push_back(eventId);
    if (seenOrder_.size() > std::size_t(rememberedEventIds)) {
        seenIds_.remove(seenOrder_.front());
        seenOrder_.pop_front();
    }
    return true;
}

} // namespace dovrenta

#include "moc_app_realtime_service.cpp"
