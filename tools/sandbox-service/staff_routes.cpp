#include "staff_routes.h"

#include <QUuid>

namespace dovrenta::sandbox {

QString apiRoute(const char* path)
{
    return QStringLiteral("/api/v1") + QLatin1String(path);
}

std::string newRecordId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

SandboxReply invalidField(const char* field, const QString& message)
{
    return failureReply(
        422, validationFailed, message, Json { { field, Json::array({ message.toStdString() }) } });
}

RouteHandler forStaff(SandboxSessions& sessions, StaffHandler handler)
{
    return
        [&sessions, handler = std::move(handler)](const SandboxRequest& request, const RouteParams& params) {
            const SandboxCaller caller = sessions.callerOf(request);
            if (caller.tenant == nullptr || caller.staff == nullptr) {
                return failureReply(
                    401, notSignedIn, QStringLiteral("Your session has ended. Please sign in again."));
            }
            return handler(caller, request, params);
        };
}

} // namespace dovrenta::sandbox
