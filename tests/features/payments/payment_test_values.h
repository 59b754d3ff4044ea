#pragma once

#include <QString>

#include <optional>

namespace dovrenta::test {

// An optional text of a literal; none for a null pointer.
inline std::optional<QString> text(const char* value)
{
    return value ? std::optional(QString::fromUtf8(value)) : std::nullopt;
}

} // namespace dovrenta::test
