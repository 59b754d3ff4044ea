#include "sandbox_request.h"

#include <QHttpServerRequest>
#include <QMetaEnum>

#include <algorithm>

namespace dovrenta::sandbox {

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    const char* key = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method));
    return key != nullptr ? QByteArray(key).toUpper() : QByteArray("UNKNOWN");
}

} // namespace

SandboxRequest SandboxRequest::from(const QHttpServerRequest& request)
{
    return { methodName(request.method()), request.url().path(), request.query(), request.headers(),
        request.body() };
}

std::optional<QByteArray> SandboxRequest::header(const QByteArray& name) const
{
    const auto it = std::find_if(headers.cbegin(), headers.cend(),
        [&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
    return it != headers.cend() ? std::optional<QByteArray>(it->second) : std::nullopt;
}

std::optional<Json> SandboxRequest::json() const
{
    return json::parse(body);
}

} // namespace dovrenta::sandbox
