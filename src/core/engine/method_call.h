#pragma once

#include <QString>
#include <QVariant>

namespace dovrenta {

// One call on a method channel: the method's name and its single argument
// (an invalid QVariant when the caller passed no value).
struct MethodCall {
    QString method;
    QVariant arguments;
};

} // namespace dovrenta
