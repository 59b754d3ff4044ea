#include "core/api/app_api_exception.h"

#include "core/api/api_messages.h"
#include "core/feedback/app_feedback.h"

namespace dovrenta {

AppApiException::AppApiException(QString message, int code, Json errors)
    : message_(std::move(message))
    , code_(code)
    , errors_(errors.is_array() ? std::move(errors) : Json::array())
    , what_(toString().toStdString())
{ }

QString AppApiException::toString() const
{
    return QStringLiteral("AppApiException(%1): %2").arg(code_).arg(message_);
}

void refuseWithoutPermission()
{
    AppFeedback().showError(api_messages::noPermission());
    throw AppApiException(api_messages::noPermission(), app_error_code::forbidden);
}

} // namespace dovrenta
