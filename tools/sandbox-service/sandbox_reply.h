#pragma once

#include "core/utils/json.h"

#include <QByteArray>

class QTcpSocket;

namespace dovrenta::sandbox {

// An answer of the sandbox: any HTTP status (also ones outside the usual
// set, such as 599 or 600), a content type (none when empty) and a body.
struct SandboxReply {
    int status = 200;
    QByteArray contentType;
    QByteArray body;

    static SandboxReply json(int status, const Json& body);
    static SandboxReply html(int status, const QByteArray& page);
    static SandboxReply empty(int status);

    // Writes the reply to `socket` as one HTTP/1.1 response; the connection stays open.
    void writeTo(QTcpSocket& socket) const;
};

// The service's envelope: {"status", "code", "message", "data", "misc", "errors"}.
// Success carries code 100 (no news for the user) unless the caller names another.
SandboxReply successReply(
    const Json& data, const QString& message = {}, int code = 100, const Json& misc = Json::object());
// A failure: "status" false with the application code, sent with `httpStatus`.
// `errors` maps fields to their messages, or lists them.
SandboxReply failureReply(
    int httpStatus, int code, const QString& message, const Json& errors = Json::array());
// A 422 answer naming one field.
SandboxReply invalidField(const char* field, const QString& message);
// A 403 for want of a permission, with the code of a refused request: the
// codes of an ended session (210, 211) would sign the member out.
SandboxReply notPermittedReply();

// The service's application codes of failures.
inline constexpr int badRequest = 200;
inline constexpr int validationFailed = 201;
inline constexpr int notSignedIn = 210;
inline constexpr int forbidden = 211;
inline constexpr int demoReadOnly = 212;
inline constexpr int notFound = 310;

} // namespace dovrenta::sandbox
