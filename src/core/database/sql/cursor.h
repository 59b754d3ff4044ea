#pragma once

#include <QString>

#include <string_view>

namespace SQLite {
class Statement;
}

namespace dovrenta::sql {

// The rows of a running query, read on the worker thread. Values follow
// SQLite's own conversions (an INTEGER read as text gives its digits).
class Cursor {
public:
    explicit Cursor(SQLite::Statement& statement)
        : statement_(statement)
    { }

    // The index of the result column named `name`, or -1.
    int indexOf(std::string_view name) const;

    // Steps to the next row; false after the last one (and from then on).
    bool next();

    bool isNull(int index) const;
    qint64 integer(int index) const;
    double real(int index) const;
    QString text(int index) const;
    // The text's UTF-8 bytes, without a copy: valid until the next step.
    std::string_view utf8(int index) const;

private:
    SQLite::Statement& statement_;
};

} // namespace dovrenta::sql
