#include "core/engine/method_result.h"

namespace dovrenta {

MethodResult MethodResult::success(QVariant value)
{
    MethodResult result(Kind::Success);
    result.value_ = std::move(value);
    return result;
}

MethodResult MethodResult::error(QString code, QString message, QVariant details)
{
    MethodResult result(Kind::Error);
    result.errorCode_ = std::move(code);
    result.errorMessage_ = std::move(message);
    result.errorDetails_ = std::move(details);
    return result;
}

MethodResult MethodResult::notImplemented()
{
    return MethodResult(Kind::NotImplemented);
}

} // namespace dovrenta
