#include "core/api/app_api_exception.h"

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

} // namespace dovrenta
