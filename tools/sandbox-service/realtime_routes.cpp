#include "realtime_routes.h"

#include <QRegularExpression>

namespace dovrenta::sandbox {

namespace {

SandboxReply authorise(
    const SandboxSessions& sessions, const PusherServer& pusher, const SandboxRequest& request)
{
    const SandboxCaller caller = sessions.callerOf(request);
    if (caller.tenant == nullptr || caller.staff == nullptr) {
        return failureReply(
            401, notSignedIn, QStringLiteral("Your session has ended. Please sign in again."));
    }
    const std::optional<Json> body = request.json();
    const QString socketId = body ? json::readText(*body, "socket_id") : QString();
    const QString channel = body ? json::readText(*body, "channel_name") : QString();
    static const QRegularExpression socketIdForm(QStringLiteral("^[0-9]+\\.[0-9]+$"));
    const bool ownChannel
        = channel == operationsChannel(caller.tenant->id) || channel == tableLocksChannel(caller.tenant->id);
    if (!socketIdForm.match(socketId).hasMatch() || !ownChannel) {
        return failureReply(403, forbidden, QStringLiteral("You may not listen on this channel."));
    }
    // The broadcasting answer is plain JSON, not the service's envelope.
    return SandboxReply::json(200, Json { { "auth", pusher.signature(socketId, channel).toStdString() } });
}

} // namespace

QString operationsChannel(const QString& tenantId)
{
    return u"private-tenants." + tenantId + u".operations";
}

QString tableLocksChannel(const QString& tenantId)
{
    return u"private-tenants." + tenantId + u".pos.table-locks";
}

void addRealtimeRoutes(SandboxRouter& router, SandboxSessions& sessions, const PusherServer& pusher)
{
    router.add("POST", QStringLiteral("/api/v1/broadcasting/auth"),
        [&sessions, &pusher](const SandboxRequest& request, const RouteParams&) {
            return authorise(sessions, pusher, request);
        });
}

} // namespace dovrenta::sandbox
