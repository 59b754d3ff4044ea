/*
 * Carries requests to the restaurant service and decides what each outcome means for the user and
 * the session. A request passes the two refusal checks, then exchange sends it, renews the session
 * if the answer asks for that and sends once more; react or transportFailed then logs, shows or
 * ends the session. Two counters tie late answers to the state they were sent in: the token
 * storage's session generation and the client's own count of renewals. Both are read before
 * sending and compared again after each wait that matters, because a sign-out or another renewal
 * can happen in between.
 */
#include "core/api/api_client.h"

#include "core/api/api_diagnostics_logger.h"
#include "core/config/app_config.h"
#include "core/storage/secure_token_storage.h"
#include "core/utils/detached.h"
#include "features/auth/data/auth_session_repository.h"
#include "features/auth/data/login_result.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QUuid>

namespace dovrenta {

namespace {

const QString refreshPath = QStringLiteral("/auth/refresh");
const QString logoutPath = QStringLiteral("/auth/logout");

// The reason written to the diagnostics log. Success and a readable refusal give an empty string,
// since react logs neither of them.
QString responseKindReason(ApiResponseKind kind)
{
    switch (kind) {
    case ApiResponseKind::unreadableEnvelope:
        return QStringLiteral("response_parse_failed");
    case ApiResponseKind::missingStatusField:
        return QStringLiteral("missing_status_field");
    case ApiResponseKind::payloadNotMap:
        return QStringLiteral("payload_not_map");
    case ApiResponseKind::success:
    case ApiResponseKind::envelopeFailure:
        break;
    }
    return {};
}

// Kinds without a case of their own, a cancelled request among them, become "other".
TransportFailureKind transportKind(HttpFailureKind kind)
{
    switch (kind) {
    case HttpFailureKind::connectionTimeout:
        return TransportFailureKind::connectionTimeout;
    case HttpFailureKind::receiveTimeout:
        return TransportFailureKind::receiveTimeout;
    case HttpFailureKind::connectionError:
        return TransportFailureKind::connectionError;
    case HttpFailureKind::bodyTooLarge:
        return TransportFailureKind::answerTooLarge;
    case HttpFailureKind::badCertificate:
        return TransportFailureKind::untrustedPeer;
    default:
        break;
    }
    return TransportFailureKind::other;
}

// Whether the service answered a request that failed: a refused answer (an
// error status, one too long) came from the service all the same. A cancelled
// request tells nothing, nor does a refused certificate: whoever answered is
// not known to be the service, and the line itself works.
std::optional<bool> serviceAnswered(const HttpTransportError& failure)
{
    if (failure.kind() == HttpFailureKind::cancelled || failure.kind() == HttpFailureKind::badCertificate) {
        return std::nullopt;
    }
    return failure.response() || failure.kind() == HttpFailureKind::bodyTooLarge;
}

} // namespace

QByteArray newIdempotencyKey()
{
    return QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
}

QString apiPathSegment(const QString& value)
{
    // "." and ".." would walk the path; "%2E" keeps them a plain segment.
    if (value == QLatin1String(".") || value == QLatin1String("..")) {
        // Percent-encoding leaves dots alone, so they are replaced by hand: ".." becomes "%2E%2E".
        return QString(value).replace(QLatin1Char('.'), QStringLiteral("%2E"));
    }
    // A slash inside the value is encoded too: "a/b" becomes "a%2Fb" and stays one segment. An
    // empty value gives an empty segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QByteArray uploadBoundaryOf(const QByteArray& idempotencyKey)
{
    return "dovrenta-" + QCryptographicHash::hash(idempotencyKey, QCryptographicHash::Sha256).toHex();
}

QString resolveImageUrl(const QString& address)
{
    const QString trimmed = address.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))) {
        // A picture on the service's own host goes over https, as its API does.
        return AppConfig::upgradedOnKnownHost(trimmed);
    }
    if (trimmed.startsWith(QLatin1Char('/'))) {
        const QUrl api(AppConfig::apiBaseUrl(), QUrl::StrictMode);
        // Only the origin of the API address is kept. With an API base under "/api", "/img/a.png"
        // is looked up at the root of the host, not below "/api".
        return api.adjusted(
                      QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                   .toString()
            + trimmed;
    }
    return trimmed;
}

bool isRemoteImageUrl(const QString& address)
{
    // Resolved first, so a path beginning with "/" counts as remote as well, while "C:/a.png" does
    // not: its scheme reads as "c".
    const QUrl url(resolveImageUrl(address), QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

ApiClient::ApiClient(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
{ }

// Throws before anything is sent. The method is compared in upper case, but the path must equal a
// listed one exactly; those stay open so that the demo session itself can begin, renew and end.
void ApiClient::refuseChangeInDemo(const QString& method, const QString& path) const
{
    static const QStringList readOnlyMethods { QStringLiteral("GET"), QStringLiteral("HEAD"),
        QStringLiteral("OPTIONS") };
    static const QStringList sessionPaths { QStringLiteral("/auth/demo-login"), refreshPath, logoutPath,
        QStringLiteral("/broadcasting/auth") };
    if (dependencies_.isDemoTenant && !readOnlyMethods.contains(method.toUpper())
        && !sessionPaths.contains(path)) {
        throw AppApiException(api_messages::demoReadOnly(), app_error_code::demoReadOnly);
    }
}

void ApiClient::refuseWithoutRestaurant(bool withoutRestaurant, bool silent) const
{
    if (dependencies_.hasTenant || withoutRestaurant) {
        return;
    }
    // Silence drops only the toast; the exception is thrown either way.
    if (!silent) {
        dependencies_.feedback.showError(api_messages::noRestaurant());
    }
    throw AppApiException(api_messages::noRestaurant(), app_error_code::noRestaurant);
}

// Whether a renewal may help this answer. The session counts as ended on HTTP 401, or on an
// envelope with "status" false and the not-signed-in code, whatever the HTTP status is.
bool ApiClient::canRefresh(
    const HttpRequest& request, const HttpResponse& response, const std::optional<Json>& payload) const
{
    // A renewal started by the refresh or logout call itself would go in circles or revive a
    // session that is being closed.
    if (request.skipAuthRefresh || request.path.endsWith(refreshPath) || request.path.endsWith(logoutPath)) {
        return false;
    }
    if (response.status == 401) {
        return true;
    }
    if (!payload || !payload->is_object()) {
        return false;
    }
    const Json* status = json::find(*payload, "status");
    const Json* code = json::find(*payload, "code");
    // Each type is checked before it is read, so a code sent as text simply does not match instead
    // of throwing.
    return status != nullptr && status->is_boolean() && !status->get<bool>() && code != nullptr
        && code->is_number() && code->get<double>() == app_error_code::notSignedIn;
}

namespace {

// The decoded body, read on a worker thread when `offUiThread`. It comes back
// behind a pointer: a future hands its result over by copy.
QCoro::Task<std::optional<Json>> readPayload(QByteArray body, bool offUiThread)
{
    if (!offUiThread) {
        co_return normalizePayload(body);
    }
    QFuture<std::shared_ptr<std::optional<Json>>> reading = QtConcurrent::run(
        [body = std::move(body)] { return std::make_shared<std::optional<Json>>(normalizePayload(body)); });
    const std::shared_ptr<std::optional<Json>> read = co_await std::move(reading);
    co_return std::move(*read);
}

} // namespace

QCoro::Task<ApiClient::Answer> ApiClient::exchange(
    std::function<HttpRequest()> makeRequest, bool silent, bool readOffUiThread)
{
    // Keeps the client alive across the waits below, even if its last outside owner lets go. It
    // needs a client owned by a shared_ptr; otherwise shared_from_this throws.
    auto self = shared_from_this();
    HttpClient& http = *dependencies_.http;
    HttpRequest message = makeRequest();
    const quint64 sessionGeneration = dependencies_.tokens->sessionGeneration();
    std::optional<HttpTransportError> failure;
    HttpResponse response;
    // The body read once: the refresh step and the caller share it.
    std::optional<Json> payload;
    // Say two requests leave at count 3 and both meet an ended session. The first renews and
    // raises the count to 4; the second then sees 4 instead of 3 and only sends again.
    quint64 renewalsAtSend = renewals_;
    // Whether the send before a renewal was sent again at once by the transport.
    bool resentBefore = false;
    try {
        response = co_await http.send(message);
        auto reading = readPayload(response.body, readOffUiThread);
        payload = co_await std::move(reading);
        if (self->canRefresh(message, response, payload)) {
            // Renewed meanwhile by another request: the new token is already stored.
            bool renewed = self->renewals_ != renewalsAtSend;
            if (!renewed) {
                // When this gives false, the first answer is kept and judged as it stands, which
                // is how a session that cannot be renewed comes to its end.
                renewed = co_await self->refreshSession();
            }
            if (renewed) {
                message = makeRequest();
                renewalsAtSend = self->renewals_;
                // Noted before the second send, because that send may throw and the catch below
                // still has to know of the earlier resend.
                resentBefore = response.resent;
                response = co_await http.send(message);
                response.resent = response.resent || resentBefore;
                payload = normalizePayload(response.body);
            }
        }
    } catch (const HttpTransportError& error) {
        failure = error;
        if (resentBefore) {
            failure->markResent();
        }
    }
    // The condition tests whether there is a verdict, not whether it is true: "not answered" is
    // passed on as false, and only an empty optional is skipped.
    if (const std::optional<bool> answered = failure ? serviceAnswered(*failure) : true) {
        self->noteReachability(*answered);
    }
    const bool underTenant = self->dependencies_.hasTenant;
    if (failure) {
        throw self->transportFailed(*failure, message, silent, underTenant, sessionGeneration);
    }
    co_return Answer { message.method, http.urlFor(message), response, std::move(payload), underTenant,
        sessionGeneration, renewalsAtSend };
}

void ApiClient::noteReachability(bool answered)
{
    if (answered) {
        noAnswerReported_ = false;
    }
    if (dependencies_.noteReachability) {
        dependencies_.noteReachability(answered);
    }
}

QCoro::Task<bool> ApiClient::refreshSession()
{
    auto self = shared_from_this();
    // Bound first: GCC 12 destroys the captures of a lambda made inside a co_await expression twice.
    auto perform = [self] { return self->performRefresh(); };
    co_return co_await refresh_.run(std::move(perform));
}

// One renewal, run through refreshSession so that calls do not overlap. It gives true when a
// usable token is stored afterwards, whether this call or another one put it there.
QCoro::Task<bool> ApiClient::performRefresh()
{
    auto self = shared_from_this();
    const quint64 generation = dependencies_.tokens->sessionGeneration();
    auto reading = dependencies_.tokens->readRefreshToken();
    const std::optional<QString> refreshToken = co_await std::move(reading);
    if (!refreshToken || refreshToken->isEmpty()) {
        co_return false;
    }
    HttpRequest message;
    message.method = QStringLiteral("POST");
    message.path = refreshPath;
    message.body
        = QByteArray::fromStdString(json::dump(Json { { "refresh_token", refreshToken->toStdString() } }));
    message.skipAuthRefresh = true;
    // Sent straight through the HTTP client, not through exchange, so a refused renewal cannot
    // start another. A transport failure is not caught here and goes to whoever awaits the
    // renewal.
    const HttpResponse response = co_await self->dependencies_.http->send(message);

    std::optional<LoginResult> login;
    if (const std::optional<Json> payload = normalizePayload(response.body);
        payload && payload->is_object()) {
        try {
            const auto envelope = ApiEnvelope<LoginResult>::fromJson(*payload, &LoginResult::fromJson);
            if (envelope.status) {
                login = envelope.data;
            }
        } catch (const std::exception& error) {
            qDebug().noquote() << "Session refresh answer unreadable:" << error.what();
        }
    }
    // Signed out while the renewal was under way: its tokens would bring the ended session back.
    if (self->dependencies_.tokens->sessionGeneration() != generation) {
        co_return false;
    }
    if (!login) {
        // Another renewal may have rotated the token while this one was under
        // way; the service then refuses the old one, but the session lives on.
        const std::optional<QString> stored = co_await self->dependencies_.tokens->readRefreshToken();
        // If token A was sent and B is stored now, the result is true and the caller sends again;
        // if A is still stored, the renewal has failed.
        co_return stored && !stored->isEmpty() && *stored != *refreshToken;
    }
    co_await self->dependencies_.tokens->saveTokens(login->accessToken, login->refreshToken);
    co_await self->dependencies_.sessions->saveUser(login->user);
    // Raised only after the tokens are stored: a request that sees the count change sends again at
    // once and relies on the new token being there.
    ++self->renewals_;
    // Checked once more because a sign-out may have come while the tokens and the user were being
    // saved.
    if (self->dependencies_.userRenewed && self->dependencies_.tokens->sessionGeneration() == generation) {
        self->dependencies_.userRenewed(login->user);
    }
    co_return true;
}

// `error` may be null only for success, which returns before it is read. Every other kind goes on
// to the shared end of the method.
void ApiClient::react(const Answer& answer, ApiResponseKind kind, const AppApiException* error,
    const QString& successMessage, int successCode, const QString& parseError, bool silent)
{
    const AppFeedback& feedback = dependencies_.feedback;
    switch (kind) {
    case ApiResponseKind::success:
        if (!silent && !successMessage.isEmpty() && successCode != app_error_code::successWithoutNews) {
            feedback.showInfo(successMessage);
        }
        // A success allows the next ended session to be warned about again.
        sessionWarningShown_ = false;
        return;
    case ApiResponseKind::unreadableEnvelope:
        qDebug().noquote() << "API response parse failed:" << parseError;
        logFailure(answer, responseKindReason(kind), parseError);
        break;
    case ApiResponseKind::missingStatusField:
    case ApiResponseKind::payloadNotMap:
        logFailure(answer, responseKindReason(kind), std::nullopt);
        break;
    case ApiResponseKind::envelopeFailure:
        break;
    }
    const bool endsSession = answer.underTenant && kind != ApiResponseKind::unreadableEnvelope
        && kind != ApiResponseKind::payloadNotMap && app_error_code::isSessionEnded(error->code());
    // Does nothing when the session is ending, as it leaves out session-ended codes; a refusal
    // therefore leads to a renewal or to the end of the session, not both.
    followRefusal(answer, error->code());
    if (endsSession) {
        handleAuthenticationFailure(
            error->message(), answer.response.sentAuthorization, answer.sessionGeneration);
    } else if (!silent) {
        feedback.showError(error->message());
    }
}

// Logs and reports the failure and returns the exception, which exchange throws. Status and
// payload stay empty when no response came.
AppApiException ApiClient::transportFailed(const HttpTransportError& error, const HttpRequest& request,
    bool silent, bool underTenant, quint64 sessionGeneration)
{
    std::optional<int> status;
    std::optional<Json> payload;
    if (error.response()) {
        status = error.response()->status;
        payload = normalizePayload(error.response()->body);
    }
    AppApiException failure = transportFailure(transportKind(error.kind()), status, payload);
    failure.setHttpStatus(status);
    failure.setEarlierSendMayHaveLanded(error.response() && error.response()->resent);
    const Answer answer { request.method, dependencies_.http->urlFor(request),
        error.response().value_or(HttpResponse {}), payload, underTenant, sessionGeneration };
    ApiDiagnosticsLogger::logApiFailure({
        .httpStatus = status,
        .method = answer.method,
        .payload = payload.value_or(Json()),
        .reason = QStringLiteral("transport_") + httpFailureKindName(error.kind()),
        .url = answer.url.toString(),
        .error = error.detail(),
        .stackTrace = std::nullopt,
    });
    // The service out of reach is reported once, until it answers again: the
    // screens opened and the loads retried meanwhile fail behind their own cards.
    const bool unanswered
        = serviceAnswered(error) == false || error.kind() == HttpFailureKind::badCertificate;
    if (underTenant && app_error_code::isSessionEnded(failure.code())) {
        handleAuthenticationFailure(failure.message(), answer.response.sentAuthorization, sessionGeneration);
    } else if (!silent && !(unanswered && noAnswerReported_)) {
        // Set only when a toast is really shown, so a silent failure does not use up the one
        // report. A failure that did get an answer resets it to false.
        noAnswerReported_ = unanswered;
        dependencies_.feedback.showError(failure.message());
    }
    return failure;
}

void ApiClient::followRefusal(const Answer& answer, int code)
{
    const bool lacksRight = answer.response.status == 403 && !app_error_code::isSessionEnded(code)
        && code != app_error_code::demoReadOnly;
    // A renewal since the request went out has read the member already.
    if (!lacksRight || !answer.underTenant || answer.response.sentAuthorization.isEmpty()
        || renewals_ != answer.renewalsAtSend
        || dependencies_.tokens->sessionGeneration() != answer.sessionGeneration) {
        return;
    }
    // Not awaited: the refused request still fails with its own error, and the member's new rights
    // arrive later through the renewal's user callback.
    detached(readMemberAgain(), "Reading the member again after a refusal");
}

QCoro::Task<> ApiClient::readMemberAgain()
{
    auto self = shared_from_this();
    auto renewing = refreshSession();
    co_await std::move(renewing);
}

void ApiClient::logFailure(
    const Answer& answer, const QString& reason, const std::optional<QString>& error) const
{
    ApiDiagnosticsLogger::logApiFailure({
        .httpStatus = answer.response.status,
        .method = answer.method,
        .payload = answer.payload.value_or(Json()),
        .reason = reason,
        .url = answer.url.toString(),
        .error = error,
        .stackTrace = std::nullopt,
    });
}

// Only starts the ending of the session, so the caller can throw its error without waiting for the
// storage.
void ApiClient::handleAuthenticationFailure(
    const QString& message, const QByteArray& sentAuthorization, quint64 sessionGeneration)
{
    // A request sent while nobody was signed in carried no session: its refusal ends none
    // (it would end the session of whoever signs in next).
    if (sessionWarningShown_ || sentAuthorization.isEmpty()) {
        return;
    }
    detached(endSession(message, sentAuthorization, sessionGeneration), "Ending the session");
}

// Takes its arguments by value because it runs on after the caller, and the answer they came from,
// are gone.
QCoro::Task<> ApiClient::endSession(QString message, QByteArray sentAuthorization, quint64 sessionGeneration)
{
    auto self = shared_from_this();
    // The session this request was sent in has ended already (a sign-out).
    if (dependencies_.tokens->sessionGeneration() != sessionGeneration) {
        co_return;
    }
    // Another renewal (the start-up one, or one of another client) may have
    // replaced the token this request carried: the session lives on.
    auto reading = dependencies_.tokens->readAccessToken();
    const std::optional<QString> accessToken = co_await std::move(reading);
    // Compares the header that was sent with the one the stored token would give: "Bearer A" sent
    // and B stored means a renewal came in between.
    const bool renewedMeanwhile = accessToken && !accessToken->isEmpty() && !sentAuthorization.isEmpty()
        && sentAuthorization != "Bearer " + accessToken->toUtf8();
    const bool endedMeanwhile = self->dependencies_.tokens->sessionGeneration() != sessionGeneration;
    // The warning flag is tested again after the wait, since several refused requests may have
    // passed the first test together.
    if (renewedMeanwhile || endedMeanwhile || self->sessionWarningShown_) {
        co_return;
    }
    // Set before the next wait, so that the others find it and stop: one warning, one clearing.
    self->sessionWarningShown_ = true;
    self->dependencies_.feedback.showWarning(message);
    co_await self->dependencies_.tokens->clear();
    co_await self->dependencies_.sessions->clearUser();
    // Comes last, so whoever reacts to the invalidation finds the tokens and the user already
    // cleared.
    if (self->dependencies_.markInvalid) {
        self->dependencies_.markInvalid();
    }
}

} // namespace dovrenta
