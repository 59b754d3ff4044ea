#pragma once

#include <QString>

#include <stdexcept>

namespace dovrenta {

// Data from outside (the service, the disk) that does not have the expected
// form. The message is the fixed English text that callers show or log.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const QString& message)
        : std::runtime_error(message.toStdString())
    { }

    QString message() const { return QString::fromUtf8(what()); }
};

// A required JSON value that is missing or of the wrong JSON type. Callers that
// treat every unusable input alike catch FormatError and get this one too.
class JsonTypeError : public FormatError {
public:
    using FormatError::FormatError;
};

} // namespace dovrenta
