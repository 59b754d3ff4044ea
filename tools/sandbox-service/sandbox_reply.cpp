#include "sandbox_reply.h"

#include <QTcpSocket>

namespace dovrenta::sandbox {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 422:
        return "Unprocessable Content";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return {}; // the reason phrase may be empty
    }
}

Json envelope(
    bool status, int code, const QString& message, const Json& data, const Json& misc, const Json& errors)
{
    return Json { { "status", status }, { "code", code }, { "message", message.toStdString() },
        { "data", data }, { "misc", misc }, { "errors", errors } };
}

} // namespace

SandboxReply SandboxReply::json(int status, const Json& body)
{
    return { status, "application/json", QByteArray::fromStdString(json::dump(body)) };
}

SandboxReply SandboxReply::html(int status, const QByteArray& page)
{
    return { status, "text/html; charset=utf-8", page };
}

SandboxReply SandboxReply::empty(int status)
{
    return { status, {}, {} };
}

void SandboxReply::writeTo(QTcpSocket& socket) const
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    if (!contentType.isEmpty()) {
        head += "Content-Type: " + contentType + "\r\n";
    }
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    socket.write(head + body);
}

SandboxReply successReply(const Json& data, const QString& message, int code, const Json& misc)
{
    return SandboxReply::json(200, envelope(true, code, message, data, misc, Json::array()));
}

SandboxReply failureReply(int httpStatus, int code, const QString& message, const Json& errors)
{
    return SandboxReply::json(httpStatus, envelope(false, code, message, nullptr, Json::object(), errors));
}

SandboxReply invalidField(const char* field, const QString& message)
{
    return failureReply(
        422, validationFailed, message, Json { { field, Json::array({ message.toStdString() }) } });
}

SandboxReply notPermittedReply()
{
    return failureReply(
        403, badRequest, QStringLiteral("You do not have permission to perform this action."));
}

} // namespace dovrenta::sandbox
