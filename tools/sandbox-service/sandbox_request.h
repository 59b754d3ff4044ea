#pragma once

#include "core/utils/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

class QHttpServerRequest;

namespace dovrenta::sandbox {

// One request as it reached the sandbox: what the request log keeps and what
// route handlers read.
struct SandboxRequest {
    QByteArray method; // upper case: "GET", "POST", ...
    QString path; // the full path, for example "/api/v1/health"
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers; // in the order received
    QByteArray body;

    static SandboxRequest from(const QHttpServerRequest& request);

    // The first header of that name (names compare without case).
    std::optional<QByteArray> header(const QByteArray& name) const;
    // The body as JSON; nothing when it is empty or not JSON.
    std::optional<Json> json() const;
};

} // namespace dovrenta::sandbox
