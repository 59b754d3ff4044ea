#pragma once

#include <QString>
#include <QVariant>

namespace dovrenta {

// The answer to a method call: success with a value (an invalid QVariant for
// "no value"), an error with a code, a message and optional details, or "not
// implemented" when the receiving side has no handler or does not know the method.
class MethodResult {
public:
    enum class Kind { Success, Error, NotImplemented };

    static MethodResult success(QVariant value = {});
    static MethodResult error(QString code, QString message = {}, QVariant details = {});
    static MethodResult notImplemented();

    Kind kind() const { return kind_; }
    bool isSuccess() const { return kind_ == Kind::Success; }
    bool isError() const { return kind_ == Kind::Error; }
    bool isNotImplemented() const { return kind_ == Kind::NotImplemented; }

    // The value of a success.
    const QVariant& value() const { return value_; }
    // The parts of an error.
    const QString& errorCode() const { return errorCode_; }
    const QString& errorMessage() const { return errorMessage_; }
    const QVariant& errorDetails() const { return errorDetails_; }

    bool operator==(const MethodResult& other) const = default;

private:
    explicit MethodResult(Kind kind)
        : kind_(kind)
    { }

    Kind kind_;
    QVariant value_;
    QString errorCode_;
    QString errorMessage_;
    QVariant errorDetails_;
};

} // namespace dovrenta
