#pragma once

#include "bench_support.h"
#include "core/api/api_response_rules.h"
#include "core/api/http_client.h"
#include "core/utils/json.h"
#include "run_task.h"

#include <QByteArray>

#include <chrono>
#include <vector>

// The floor of reading a paged list: the answer bytes of its pages, fetched
// once, read from memory and parsed with the application's JSON reader.
namespace dovrenta::bench {

// The bodies of every page of GET `path`, as the service answers them.
inline std::vector<QByteArray> pageBodies(HttpClient& http, const QString& path)
{
    std::vector<QByteArray> bodies;
    for (qint64 page = 1, last = 1; page <= last; ++page) {
        HttpRequest request;
        request.path = path;
        request.query = { { QStringLiteral("page"), QString::number(page) } };
        const HttpResponse response = test::runTask(http.send(request), std::chrono::minutes(1));
        const std::optional<Json> payload = normalizePayload(response.body);
        const Json* misc = payload ? json::find(*payload, "misc") : nullptr;
        const Json* pagination = misc ? json::find(*misc, "pagination") : nullptr;
        last = pagination ? json::readInt(*pagination, "last_page", 1) : 1;
        bodies.push_back(response.body);
    }
    return bodies;
}

// Milliseconds to parse every body, once.
inline double parseMilliseconds(const std::vector<QByteArray>& bodies)
{
    return millisecondsOf([&] {
        for (const QByteArray& body : bodies) {
            const std::optional<Json> payload = normalizePayload(body);
            if (!payload) {
                std::abort();
            }
        }
    });
}

inline qint64 totalBytes(const std::vector<QByteArray>& bodies)
{
    qint64 bytes = 0;
    for (const QByteArray& body : bodies) {
        bytes += body.size();
    }
    return bytes;
}

} // namespace dovrenta::bench
