#pragma once

#include "core/api/api_envelope.h"
#include "core/api/api_messages.h"
#include "core/api/api_response_rules.h"
#include "core/api/app_api_exception.h"
#include "core/api/http_client.h"
#include "core/api/single_flight.h"
#include "core/feedback/app_feedback.h"
#include "core/utils/json.h"

#include <QCoroFuture>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace dovrenta {

struct AppUser;
class AuthSessionRepository;
class SecureTokenStorage;

// `value` (an id or a code) encoded as one segment of a request path: every
// character that could end the segment or the path is percent-encoded. Every
// repository builds its paths with it: "/pos/bills/" + apiPathSegment(billId).
QString apiPathSegment(const QString& value);

// An image address of the service: absolute http(s) addresses as they are
// (http on one of the service's known hosts as https),
// paths beginning with "/" on the origin of the API base URL, anything else
// (a local file) unchanged.
QString resolveImageUrl(const QString& address);
bool isRemoteImageUrl(const QString& address);

// The multipart boundary of an upload sent under `idempotencyKey`: the same
// for every send under that key (a hash of it, longer than Qt's random ones).
QByteArray uploadBoundaryOf(const QByteArray& idempotencyKey);

struct ApiRequestOptions {
    Json body = Json::object(); // an empty object sends no body
    QueryParameters query;
    bool silent = false; // no error or information toast (an ended session is still reported)
    bool requireData = false; // a success answer without data (absent or null) is unreadable
    // Public data (the languages and their texts) is asked for before a
    // restaurant is chosen too; every other request needs the restaurant.
    bool withoutRestaurant = false;
    // An empty object as the body goes out as "{}" after all.
    bool sendEmptyObject = false;
    // A 404 ("not found") shows no toast: what the request asks to be gone is gone already.
    bool quietWhenGone = false;
    // An end that leaves open whether the service took the request (no answer,
    // 5xx, 408, 429, a success that cannot be read) shows no toast: the caller
    // says what it means. A refusal is shown as usual.
    bool quietWhenUnanswered = false;
    // Sent as they are, besides the tenant and bearer headers the client adds.
    QList<std::pair<QByteArray, QByteArray>> headers;
    // When not empty, the "Idempotency-Key" header of every send of the request
    // (the transport's own resends after a closed connection and the one after
    // a renewed session), so that the service applies it once.
    QByteArray idempotencyKey;
    // The answer's body and data are read on a worker thread, not the UI
    // thread (the long pages of a pull): the data parser must read only the
    // JSON it is given.
    bool readOffUiThread = false;
};

// A key for a write that the service must apply at most once (a random UUID).
QByteArray newIdempotencyKey();

// The one way to call the restaurant service. It adds the tenant and bearer
// headers (through its HTTP client), refuses changes in the demo restaurant,
// renews an ended session once and resends, turns every answer into an
// envelope or an AppApiException, shows errors, warnings and information
// (a failure that got no answer once, until the service answers again),
// logs failed answers to the diagnostics log and raises the session
// invalidation counter when the session has ended for good.
//
// Requests that meet an ended session at the same time share one refresh
// call, and a request whose session was renewed while it was under way is
// simply sent again, so that a rotated refresh token never ends a session.
// A request refused with HTTP 403 for a right the member lacks (not the end of
// the session, not the demo restaurant) reads the member again by a renewal,
// unless the session was renewed since the request went out: the restaurant
// may have changed the member's rights.
class ApiClient : public std::enable_shared_from_this<ApiClient> {
public:
    struct Dependencies {
        std::shared_ptr<HttpClient> http;
        std::shared_ptr<SecureTokenStorage> tokens;
        std::shared_ptr<AuthSessionRepository> sessions;
        // Whether a restaurant is chosen: its token goes with every request.
        bool hasTenant = false;
        bool isDemoTenant = false;
        // Raises the session invalidation counter.
        std::function<void()> markInvalid;
        // Told the user of each renewal of the session, once it is stored.
        std::function<void(const AppUser&)> userRenewed;
        AppFeedback feedback;
        // Told after each request whether the service answered it (any status
        // counts) or not at all; a cancelled request tells nothing.
        std::function<void(bool answered)> noteReachability;
    };

    explicit ApiClient(Dependencies dependencies);

    template <typename T>
    QCoro::Task<ApiEnvelope<T>> request(
        QString method, QString path, DataParser<T> parseData, ApiRequestOptions options = {});

    template <typename T>
    QCoro::Task<ApiEnvelope<T>> get(
        QString path, DataParser<T> parseData, QueryParameters query = {}, bool silent = false)
    {
        return request<T>(QStringLiteral("GET"), std::move(path), std::move(parseData),
            { .query = std::move(query), .silent = silent });
    }
    // A GET of public data, sent whether a restaurant is chosen or not.
    template <typename T>
    QCoro::Task<ApiEnvelope<T>> getPublic(
        QString path, DataParser<T> parseData, QueryParameters query = {}, bool silent = false)
    {
        return request<T>(QStringLiteral("GET"), std::move(path), std::move(parseData),
            { .query = std::move(query), .silent = silent, .withoutRestaurant = true });
    }
    template <typename T>
    QCoro::Task<ApiEnvelope<T>> post(
        QString path, DataParser<T> parseData, Json body = Json::object(), bool silent = false)
    {
        return request<T>(QStringLiteral("POST"), std::move(path), std::move(parseData),
            { .body = std::move(body), .silent = silent });
    }
    template <typename T>
    QCoro::Task<ApiEnvelope<T>> put(QString path, DataParser<T> parseData, Json body = Json::object())
    {
        return request<T>(
            QStringLiteral("PUT"), std::move(path), std::move(parseData), { .body = std::move(body) });
    }
    template <typename T>
    QCoro::Task<ApiEnvelope<T>> patch(QString path, DataParser<T> parseData, Json body = Json::object())
    {
        return request<T>(
            QStringLiteral("PATCH"), std::move(path), std::move(parseData), { .body = std::move(body) });
    }

    // A GET for a pull, whose list replaces local rows: a success answer
    // without its data (absent or null) fails like an unreadable one (code
    // 900, the unexpected-answer message) instead of reading as an empty list.
    // `parseData` refuses data of another shape by throwing, which fails the same way.
    template <typename T>
    QCoro::Task<ApiEnvelope<T>> pull(QString path, DataParser<T> parseData, QueryParameters query = {})
    {
        return request<T>(QStringLiteral("GET"), std::move(path), std::move(parseData),
            { .query = std::move(query), .requireData = true });
    }

    // Every item of a paged list, in page order: pages 1, 2, ... until
    // "misc"."pagination" says the last page was fetched. Once a page names
    // the last page, up to pagesInFlight of the following pages are asked for
    // at a time; each is read as if it came alone, and pages after the one
    // that turns out to be the last are dropped. Each page is pulled: one
    // without its data fails the whole fetch. With `readOffUiThread`, each
    // page is read on a worker thread (see ApiRequestOptions).
    static constexpr std::size_t pagesInFlight = 6;
    template <typename T>
    QCoro::Task<QList<T>> getAllPages(QString path, DataParser<QList<T>> parsePage,
        QueryParameters query = {}, bool readOffUiThread = false);

    // Sends one image file as the multipart part "image"; the envelope's data,
    // or none. With `idempotencyKey`, the upload goes under that key, and the
    // same file under the same key is the same request, byte for byte.
    template <typename T>
    QCoro::Task<std::optional<T>> uploadFile(QString path, QString filePath, DataParser<T> parseData,
        bool silent = false, QByteArray idempotencyKey = {});

    // Renews the session with the stored refresh token; false when it cannot.
    // Callers that ask while a renewal runs share its result.
    QCoro::Task<bool> refreshSession();

    bool hasTenant() const { return dependencies_.hasTenant; }
    bool isDemoTenant() const { return dependencies_.isDemoTenant; }
    const std::shared_ptr<HttpClient>& httpClient() const { return dependencies_.http; }

private:
    // What came back for a request, after the refresh step.
    struct Answer {
        QString method;
        QUrl url;
        HttpResponse response;
        std::optional<Json> payload;
        // Only an answer to a request that carried the restaurant's token can end the session.
        bool underTenant = false;
        // The session the request was sent in; an answer that comes after it ended changes nothing.
        quint64 sessionGeneration = 0;
        // The count of renewals when the request (or its resend) went out.
        quint64 renewalsAtSend = 0;
    };

    void refuseChangeInDemo(const QString& method, const QString& path) const;
    // Nothing that needs the restaurant leaves without its token: such a
    // request fails here, before sending, and ends no session.
    void refuseWithoutRestaurant(bool withoutRestaurant, bool silent) const;
    // Sends the request; after an ended session, renews it and sends a newly
    // made request once more. Throws AppApiException for a transport failure.
    // The body is read on a worker thread with `readOffUiThread`.
    QCoro::Task<Answer> exchange(
        std::function<HttpRequest()> makeRequest, bool silent, bool readOffUiThread = false);
    bool canRefresh(
        const HttpRequest& request, const HttpResponse& response, const std::optional<Json>& payload) const;
    QCoro::Task<bool> performRefresh();
    // Tells the hook whether the service answered; an answer ends the silence
    // of failures that got none.
    void noteReachability(bool answered);

    template <typename T>
    ApiEnvelope<T> judge(const Answer& answer, const DataParser<T>& parseData, bool silent, bool requireData);
    // The same with the data read on a worker thread: the answer's payload
    // goes there and comes back with the outcome.
    template <typename T>
    QCoro::Task<ApiEnvelope<T>> judgeOffUiThread(
        Answer answer, DataParser<T> parseData, bool silent, bool requireData);
    // Reacts to the outcome (react); the envelope of a success, else throws its failure.
    template <typename T>
    ApiEnvelope<T> settle(const Answer& answer, ApiResponseOutcome<T> outcome, bool silent);
    // Shows, logs and ends the session as the outcome asks.
    void react(const Answer& answer, ApiResponseKind kind, const AppApiException* error,
        const QString& successMessage, int successCode, const QString& parseError, bool silent);
    AppApiException transportFailed(const HttpTransportError& error, const HttpRequest& request, bool silent,
        bool underTenant, quint64 sessionGeneration);
    // Warns once and ends the session, unless the session was renewed after the
    // request went out with `sentAuthorization` (then only that request fails),
    // has ended since it went out in `sessionGeneration`, or the request went
    // out without a session (no `sentAuthorization`).
    void handleAuthenticationFailure(
        const QString& message, const QByteArray& sentAuthorization, quint64 sessionGeneration);
    QCoro::Task<> endSession(QString message, QByteArray sentAuthorization, quint64 sessionGeneration);
    // Reads the member again after a refusal for a lacking right (`code` of an
    // HTTP 403 answer to `answer`).
    void followRefusal(const Answer& answer, int code);
    QCoro::Task<> readMemberAgain();
    void logFailure(const Answer& answer, const QString& reason, const std::optional<QString>& error) const;

    Dependencies dependencies_;
    SingleFlight<bool> refresh_;
    // Counts the renewals of this client, so a request can tell that one happened while it was under way.
    quint64 renewals_ = 0;
    bool sessionWarningShown_ = false;
    // A failure without an answer was shown; the next ones are not, until the service answers.
    bool noAnswerReported_ = false;
};

template <typename T>
QCoro::Task<ApiEnvelope<T>> ApiClient::request(
    QString method, QString path, DataParser<T> parseData, ApiRequestOptions options)
{
    auto self = shared_from_this();
    refuseWithoutRestaurant(options.withoutRestaurant, options.silent);
    refuseChangeInDemo(method, path);
    HttpRequest message;
    message.method = method.toUpper();
    message.path = path;
    message.query = options.query;
    message.headers = options.headers;
    if (!options.idempotencyKey.isEmpty()) {
        message.headers.append({ QByteArrayLiteral("Idempotency-Key"), options.idempotencyKey });
    }
    if (options.sendEmptyObject || !(options.body.is_object() && options.body.empty())) {
        message.body = QByteArray::fromStdString(json::dump(options.body));
    }
    // Bound first: GCC 12 destroys the captures of a lambda made inside a co_await expression twice.
    std::function<HttpRequest()> makeRequest = [message] { return message; };
    auto exchanging = self->exchange(
        std::move(makeRequest), options.silent || options.quietWhenUnanswered, options.readOffUiThread);
    Answer answer = co_await std::move(exchanging);
    const int status = answer.response.status;
    const bool outcomeOpen
        = status >= 500 || status == 408 || status == 429 || (status >= 200 && status < 300);
    const bool silent = options.silent || (options.quietWhenGone && status == 404)
        || (options.quietWhenUnanswered && outcomeOpen);
    if (options.readOffUiThread) {
        auto judging
            = self->judgeOffUiThread<T>(std::move(answer), std::move(parseData), silent, options.requireData);
        co_return co_await std::move(judging);
    }
    co_return self->judge<T>(answer, parseData, silent, options.requireData);
}

template <typename T>
QCoro::Task<QList<T>> ApiClient::getAllPages(
    QString path, DataParser<QList<T>> parsePage, QueryParameters query, bool readOffUiThread)
{
    auto self = shared_from_this();
    query.removeIf([](const auto& parameter) { return parameter.first == QLatin1String("page"); });
    const auto fetch = [&self, &path, &parsePage, &query, readOffUiThread](qint64 page) {
        QueryParameters pageQuery = query;
        pageQuery.append({ QStringLiteral("page"), QString::number(page) });
        // Pulled (see pull()), and read where the caller asks.
        return self->request<QList<T>>(QStringLiteral("GET"), path, parsePage,
            { .query = std::move(pageQuery), .requireData = true, .readOffUiThread = readOffUiThread });
    };
    // Under way, in page order; a task runs from the moment it is made.
    std::deque<QCoro::Task<ApiEnvelope<QList<T>>>> asked;
    asked.push_back(fetch(1));
    qint64 lastAsked = 1;
    QList<T> items;
    for (qint64 page = 1;; ++page) {
        QCoro::Task<ApiEnvelope<QList<T>>> pulling = std::move(asked.front());
        asked.pop_front();
        const ApiEnvelope<QList<T>> envelope = co_await std::move(pulling);
        items.append(*envelope.data);
        const Json* pagination = json::find(envelope.misc, "pagination");
        if (pagination == nullptr || !pagination->is_object()) {
            co_return items;
        }
        const Json* lastValue = json::find(*pagination, "last_page");
        const Json* currentValue = json::find(*pagination, "current_page");
        const std::optional<qint64> last = lastValue ? json::toInteger(*lastValue) : std::nullopt;
        const std::optional<qint64> current = currentValue ? json::toInteger(*currentValue) : std::nullopt;
        if (!last || current != page || *last < page) {
            // An answer came: the pages cannot be read, which says nothing about the line.
            AppApiException unreadable(api_messages::invalidPagination(), app_error_code::noUsableAnswer);
            unreadable.setAnswerUnreadable(true);
            throw unreadable;
        }
        if (page == *last) {
            co_return items;
        }
        while (lastAsked < *last && asked.size() < pagesInFlight) {
            asked.push_back(fetch(++lastAsked));
        }
    }
}

template <typename T>
QCoro::Task<std::optional<T>> ApiClient::uploadFile(
    QString path, QString filePath, DataParser<T> parseData, bool silent, QByteArray idempotencyKey)
{
    auto self = shared_from_this();
    refuseWithoutRestaurant(false, silent);
    if (QFile file(filePath); !file.open(QIODevice::ReadOnly)) {
        throw FileAccessError(file.errorString());
    }
    if (isDemoTenant()) {
        throw AppApiException(api_messages::demoReadOnly(), app_error_code::demoReadOnly);
    }
    const auto makeRequest = [path, filePath, idempotencyKey] {
        HttpRequest message;
        message.method = QStringLiteral("POST");
        message.path = path;
        message.uploadFilePath = filePath;
        message.uploadField = QStringLiteral("image");
        if (!idempotencyKey.isEmpty()) {
            message.headers.append({ QByteArrayLiteral("Idempotency-Key"), idempotencyKey });
            message.uploadBoundary = uploadBoundaryOf(idempotencyKey);
        }
        return message;
    };
    const Answer answer = co_await self->exchange(makeRequest, silent);
    co_return self->judge<T>(answer, parseData, silent, false).data;
}

template <typename T>
ApiEnvelope<T> ApiClient::judge(
    const Answer& answer, const DataParser<T>& parseData, bool silent, bool requireData)
{
    return settle<T>(
        answer, judgeResponse<T>(answer.response.status, answer.payload, parseData, requireData), silent);
}

template <typename T>
QCoro::Task<ApiEnvelope<T>> ApiClient::judgeOffUiThread(
    Answer answer, DataParser<T> parseData, bool silent, bool requireData)
{
    auto self = shared_from_this();
    // The payload is the job's while it runs and comes back with the outcome,
    // behind a pointer: a future hands its result over by copy.
    using Judged = std::pair<ApiResponseOutcome<T>, std::optional<Json>>;
    QFuture<std::shared_ptr<Judged>> judging
        = QtConcurrent::run([status = answer.response.status, payload = std::move(answer.payload),
                                parseData = std::move(parseData), requireData]() mutable {
              ApiResponseOutcome<T> outcome = judgeResponse<T>(status, payload, parseData, requireData);
              return std::make_shared<Judged>(std::move(outcome), std::move(payload));
          });
    const std::shared_ptr<Judged> judged = co_await std::move(judging);
    answer.payload = std::move(judged->second);
    co_return self->settle<T>(answer, std::move(judged->first), silent);
}

template <typename T>
ApiEnvelope<T> ApiClient::settle(const Answer& answer, ApiResponseOutcome<T> outcome, bool silent)
{
    react(answer, outcome.kind, outcome.error ? &*outcome.error : nullptr,
        outcome.envelope ? outcome.envelope->message : QString(),
        outcome.envelope ? outcome.envelope->code : app_error_code::noUsableAnswer, outcome.parseError,
        silent);
    if (outcome.kind != ApiResponseKind::success) {
        outcome.error->setHttpStatus(answer.response.status);
        outcome.error->setEarlierSendMayHaveLanded(answer.response.resent);
        outcome.error->setAnswerUnreadable(outcome.kind != ApiResponseKind::envelopeFailure);
        throw *outcome.error;
    }
    return std::move(*outcome.envelope);
}

} // namespace dovrenta
