#pragma once

#include "core/utils/json.h"

#include <QByteArray>

#include <string>
#include <vector>

namespace dovrenta::test {

// The JSON of a text the test writes itself.
inline Json parsed(const char* text)
{
    return *json::parse(QByteArray(text));
}

// The keys of a JSON object, in their order.
inline std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) {
        keys.push_back(key);
    }
    return keys;
}

} // namespace dovrenta::test
