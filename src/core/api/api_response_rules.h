#pragma once

#include "core/api/api_envelope.h"
#include "core/api/api_messages.h"
#include "core/api/app_api_exception.h"
#include "core/utils/json.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

// How the HTTP client turns what came back (an HTTP status or none, a body, a
// transport failure) into an envelope or an AppApiException.
namespace dovrenta {

// A request that got no usable answer from the HTTP layer.
enum class TransportFailureKind {
    connectionTimeout,
    receiveTimeout,
    connectionError, // host unreachable, refused, name not resolved
    answerTooLarge, // an answer longer than the limit, aborted: unreadable
    // The peer's certificate was refused (wrong host, expired, self-signed, an
    // interception): whoever answered is not known to be the service.
    untrustedPeer,
    other, // send time-out, cancelled, unclassified
};

// How an answer was judged; the HTTP client logs and reports by it.
enum class ApiResponseKind {
    success, // an envelope with status true
    envelopeFailure, // an envelope with status other than true
    unreadableEnvelope, // an object with "status" that is not a readable envelope
    missingStatusField, // an object without "status"
    payloadNotMap, // text, a list, a number or nothing
};

template <typename T> struct ApiResponseOutcome {
    ApiResponseKind kind = ApiResponseKind::payloadNotMap;
    std::optional<ApiEnvelope<T>> envelope; // set for success
    std::optional<AppApiException> error; // set for every failure
    QString parseError; // the reader's own error, for unreadableEnvelope
};

// The decoded body: nothing for an empty (or blank) body, the JSON value when
// the trimmed text parses, else the trimmed text itself as a JSON string.
std::optional<Json> normalizePayload(const QByteArray& body);

// 400 -> 200, 401 -> 210, 403 -> 211, 404 -> 310, 422 -> 201, 500 and above
// -> 300; any other status, or none, -> 900.
int appCodeFromHttpStatus(std::optional<int> httpStatus);

// Whether the text reads as an HTML page.
bool looksLikeHtml(const QString& text);

// The message for an answer that is not an envelope.
QString unexpectedResponseMessage(std::optional<int> httpStatus, const std::optional<Json>& payload);

// The message followed by one line per field error ("field: a, b").
QString messageWithErrors(const QString& message, const Json& errors);

// The failure of a request that the HTTP layer could not complete: code 900
// and a message by `kind` without an answer; the status's code and message
// when an answer came but was refused.
AppApiException transportFailure(
    TransportFailureKind kind, std::optional<int> httpStatus, const std::optional<Json>& payload);

// The failure for an answer that is not an envelope: the HTTP status's code
// for an object without "status", 900 for any other payload.
AppApiException nonEnvelopeFailure(std::optional<int> httpStatus, const std::optional<Json>& payload);

// An envelope that cannot be used: code 900 with the unexpected-answer message;
// `parseError` says why, for the log.
template <typename T> ApiResponseOutcome<T> unreadableOutcome(QString parseError)
{
    ApiResponseOutcome<T> outcome;
    outcome.kind = ApiResponseKind::unreadableEnvelope;
    outcome.error.emplace(api_messages::unexpectedResponse(), app_error_code::noUsableAnswer);
    outcome.parseError = std::move(parseError);
    return outcome;
}

// Judges an answer that the HTTP layer accepted (status up to 599). An object
// with "status" is an envelope whatever the HTTP status; the data parser runs
// on its "data", and a failure there makes the envelope unreadable, as does a
// success without data (absent or null) when `requireData` is set.
template <typename T>
ApiResponseOutcome<T> judgeResponse(std::optional<int> httpStatus, const std::optional<Json>& payload,
    const DataParser<T>& parseData, bool requireData = false)
{
    ApiResponseOutcome<T> outcome;
    if (!payload || !payload->is_object() || !payload->contains("status")) {
        const bool isObject = payload && payload->is_object();
        outcome.kind = isObject ? ApiResponseKind::missingStatusField : ApiResponseKind::payloadNotMap;
        outcome.error = nonEnvelopeFailure(httpStatus, payload);
        return outcome;
    }
    try {
        outcome.envelope = ApiEnvelope<T>::fromJson(*payload, parseData);
    } catch (const std::exception& error) {
        return unreadableOutcome<T>(QString::fromUtf8(error.what()));
    }
    if (outcome.envelope->status && requireData && !outcome.envelope->data) {
        return unreadableOutcome<T>(QStringLiteral("The answer carries no data."));
    }
    if (outcome.envelope->status) {
        outcome.kind = ApiResponseKind::success;
        return outcome;
    }
    outcome.kind = ApiResponseKind::envelopeFailure;
    outcome.error.emplace(messageWithErrors(outcome.envelope->message, outcome.envelope->errors),
        outcome.envelope->code, outcome.envelope->errors);
    outcome.envelope.reset();
    return outcome;
}

} // namespace dovrenta
