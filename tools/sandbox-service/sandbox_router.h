#pragma once

#include "sandbox_reply.h"
#include "sandbox_request.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace dovrenta::sandbox {

// The values of a route's "{name}" segments, by name.
using RouteParams = QHash<QString, QString>;
using RouteHandler = std::function<SandboxReply(const SandboxRequest&, const RouteParams&)>;
// Asked before a route's handler with the route's method and pattern: a reply
// answers the request instead of the handler, nothing lets the handler answer.
// Guards are asked in the order added; the first reply answers.
using RouteGuard = std::function<std::optional<SandboxReply>(
    const SandboxRequest&, const QByteArray& method, const QString& pattern)>;

// The endpoints of the sandbox, by method and path.
class SandboxRouter {
public:
    // `pattern` is a full path such as "/api/v1/pos/bills/{id}": a segment
    // written "{name}" matches any one non-empty segment.
    void add(const QByteArray& method, const QString& pattern, RouteHandler handler);
    void addGuard(RouteGuard guard) { guards_.push_back(std::move(guard)); }

    struct Endpoint {
        QByteArray method;
        QString pattern;
    };
    // Every route added, in the order added.
    std::vector<Endpoint> endpoints() const;

    // The answer of the route for the request; the service's 404 when no route
    // has the path and 405 when none of them takes the method.
    SandboxReply dispatch(const SandboxRequest& request) const;

private:
    struct Route {
        QByteArray method;
        QString pattern;
        QStringList segments;
        RouteHandler handler;
    };
    static std::optional<RouteParams> match(const QStringList& pattern, const QStringList& path);

    std::vector<Route> routes_;
    std::vector<RouteGuard> guards_;
};

} // namespace dovrenta::sandbox
