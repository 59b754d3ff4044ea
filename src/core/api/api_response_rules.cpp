#include "core/api/api_response_rules.h"

namespace dovrenta {

namespace {

// The text form of a value for a message line; null gives no text.
QString lineText(const Json& value)
{
    return value.is_null() ? QString() : json::textForm(value);
}

QString messagesText(const Json& messages)
{
    if (!messages.is_array()) {
        return lineText(messages);
    }
    QStringList parts;
    for (const Json& message : messages) {
        parts.append(json::textForm(message));
    }
    return parts.join(QStringLiteral(", "));
}

QString errorLine(const Json& item)
{
    if (item.is_null()) {
        return {};
    }
    if (!item.is_object()) {
        return json::textForm(item);
    }
    // The service's own words; the field's key is a name for programs, not for people.
    const Json* messages = json::find(item, "messages");
    const QString text = messages != nullptr ? messagesText(*messages) : QString();
    return text.isEmpty() ? json::textForm(item) : text;
}

} // namespace

std::optional<Json> normalizePayload(const QByteArray& body)
{
    const QByteArray trimmed = body.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    if (auto parsed = json::parse(trimmed)) {
        return parsed;
    }
    // Through QString so that a body in a broken encoding becomes valid UTF-8.
    return Json(QString::fromUtf8(trimmed).toStdString());
}

int appCodeFromHttpStatus(std::optional<int> httpStatus)
{
    if (!httpStatus) {
        return app_error_code::noUsableAnswer;
    }
    switch (*httpStatus) {
    case 400:
        return app_error_code::badRequest;
    case 401:
        return app_error_code::notSignedIn;
    case 403:
        return app_error_code::forbidden;
    case 404:
        return app_error_code::notFound;
    case 422:
        return app_error_code::validationFailed;
    default:
        return *httpStatus >= 500 ? app_error_code::serviceFailure : app_error_code::noUsableAnswer;
    }
}

bool looksLikeHtml(const QString& text)
{
    const QString lower = text.toLower();
    return lower.contains(u"<html") || lower.contains(u"<!doctype html");
}

QString unexpectedResponseMessage(std::optional<int> httpStatus, const std::optional<Json>& payload)
{
    if (payload && payload->is_object()) {
        for (const std::string_view key : { "message", "error" }) {
            const QString text = json::readText(*payload, key);
            if (!text.isEmpty()) {
                return text;
            }
        }
    }
    if (payload && payload->is_string() && looksLikeHtml(json::textForm(*payload))) {
        return api_messages::temporarilyUnavailable();
    }
    if (httpStatus == 404) {
        return api_messages::notFound();
    }
    if (httpStatus == 401) {
        return api_messages::loginExpired();
    }
    if (httpStatus == 403) {
        return api_messages::noPermission();
    }
    if (!httpStatus || *httpStatus < 500) {
        return api_messages::unexpectedResponse();
    }
    return api_messages::serviceTrouble();
}

QString messageWithErrors(const QString& message, const Json& errors)
{
    QStringList lines;
    if (errors.is_array()) {
        for (const Json& item : errors) {
            // A field's message often repeats the envelope's message: it is said once.
            const QString line = errorLine(item);
            if (!line.isEmpty() && line != message && !lines.contains(line)) {
                lines.append(line);
            }
        }
    }
    if (lines.isEmpty()) {
        return message;
    }
    const QString joined = lines.join(u'\n');
    return message.isEmpty() ? joined : message + u'\n' + joined;
}

AppApiException transportFailure(
    TransportFailureKind kind, std::optional<int> httpStatus, const std::optional<Json>& payload)
{
    if (httpStatus) {
        return AppApiException(
            unexpectedResponseMessage(httpStatus, payload), appCodeFromHttpStatus(httpStatus));
    }
    switch (kind) {
    case TransportFailureKind::connectionTimeout:
        return AppApiException(api_messages::connectionTimedOut(), app_error_code::noUsableAnswer);
    case TransportFailureKind::receiveTimeout:
        return AppApiException(api_messages::receiveTimedOut(), app_error_code::noUsableAnswer);
    case TransportFailureKind::connectionError:
        return AppApiException(api_messages::couldNotConnect(), app_error_code::noUsableAnswer);
    case TransportFailureKind::answerTooLarge:
        return AppApiException(api_messages::unexpectedResponse(), app_error_code::noUsableAnswer);
    case TransportFailureKind::untrustedPeer: {
        AppApiException failure(api_messages::serviceNotVerified(), app_error_code::noUsableAnswer);
        failure.setPeerUntrusted(true);
        return failure;
    }
    case TransportFailureKind::other:
        break;
    }
    return AppApiException(api_messages::networkRequestFailed(), app_error_code::noUsableAnswer);
}

AppApiException nonEnvelopeFailure(std::optional<int> httpStatus, const std::optional<Json>& payload)
{
    const bool isObject = payload && payload->is_object();
    return AppApiException(unexpectedResponseMessage(httpStatus, payload),
        isObject ? appCodeFromHttpStatus(httpStatus) : app_error_code::noUsableAnswer);
}

} // namespace dovrenta
