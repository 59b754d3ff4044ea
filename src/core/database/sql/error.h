#pragma once

#include <QString>

#include <stdexcept>

namespace dovrenta::sql {

// Every failure of the SQL access layer.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString())
    { }

    QString message() const { return QString::fromUtf8(what()); }
};

// A value that the layer refuses itself: a companion without a required column
// (before any statement is sent), or a NULL where a result must hold a value.
class DataError : public Error {
public:
    using Error::Error;
};

// An error reported by SQLite: a broken constraint, an unreadable file, a
// failed upgrade step. `code` is SQLite's primary result code.
class EngineError : public Error {
public:
    EngineError(const QString& message, int code, int extendedCode)
        : Error(message)
        , code_(code)
        , extendedCode_(extendedCode)
    { }

    int code() const { return code_; }
    int extendedCode() const { return extendedCode_; }

private:
    int code_;
    int extendedCode_;
};

} // namespace dovrenta::sql
