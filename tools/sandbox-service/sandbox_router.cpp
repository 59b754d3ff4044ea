#include "sandbox_router.h"

namespace dovrenta::sandbox {

namespace {

QStringList segmentsOf(const QString& path)
{
    return path.split(QLatin1Char('/'));
}

bool isParameter(const QString& segment)
{
    return segment.size() > 2 && segment.startsWith(QLatin1Char('{')) && segment.endsWith(QLatin1Char('}'));
}

} // namespace

void SandboxRouter::add(const QByteArray& method, const QString& pattern, RouteHandler handler)
{
    routes_.push_back({ method.toUpper(), pattern, segmentsOf(pattern), std::move(handler) });
}

std::vector<SandboxRouter::Endpoint> SandboxRouter::endpoints() const
{
    std::vector<Endpoint> endpoints;
    endpoints.reserve(routes_.size());
    for (const Route& route : routes_) {
        endpoints.push_back({ route.method, route.pattern });
    }
    return endpoints;
}

std::optional<RouteParams> SandboxRouter::match(const QStringList& pattern, const QStringList& path)
{
    if (pattern.size() != path.size()) {
        return std::nullopt;
    }
    RouteParams params;
    for (qsizetype index = 0; index < pattern.size(); ++index) {
        const QString& expected = pattern[index];
        const QString& actual = path[index];
        if (isParameter(expected) && !actual.isEmpty()) {
            params.insert(expected.mid(1, expected.size() - 2), actual);
        } else if (expected != actual) {
            return std::nullopt;
        }
    }
    return params;
}

SandboxReply SandboxRouter::dispatch(const SandboxRequest& request) const
{
    const QStringList path = segmentsOf(request.path);
    bool pathKnown = false;
    for (const Route& route : routes_) {
        const std::optional<RouteParams> params = match(route.segments, path);
        if (!params) {
            continue;
        }
        if (route.method == request.method) {
            for (const RouteGuard& guard : guards_) {
                if (std::optional<SandboxReply> refusal = guard(request, route.method, route.pattern)) {
                    return *std::move(refusal);
                }
            }
            return route.handler(request, *params);
        }
        pathKnown = true;
    }
    return pathKnown
        ? failureReply(405, 900,
            QStringLiteral("The %1 method is not supported here.").arg(QString::fromLatin1(request.method)))
        : failureReply(404, 310, QStringLiteral("The requested item could not be found."));
}

} // namespace dovrenta::sandbox
