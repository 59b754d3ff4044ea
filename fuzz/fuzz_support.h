#pragma once

#include "core/utils/json.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What every fuzz target shares: each defines LLVMFuzzerTestOneInput and
// checks its invariants with require().
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace dovrenta::fuzz {

// Ends the run when an invariant does not hold: libFuzzer keeps the input as a
// crash, and a replay of the corpus fails.
inline void require(bool holds, const char* invariant)
{
    if (!holds) {
        std::fprintf(stderr, "Invariant broken: %s\n", invariant);
        std::abort();
    }
}

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// How deep the lists and objects of `value` nest, counted no further than
// `stop` (so that a value deeper than the parser allows cannot exhaust the stack here).
inline int nestingDepth(const Json& value, int stop = json::maxDepth + 1)
{
    if (stop == 0 || !value.is_structured()) {
        return 0;
    }
    int deepest = 0;
    for (const Json& item : value) {
        deepest = std::max(deepest, nestingDepth(item, stop - 1));
    }
    return deepest + 1;
}

} // namespace dovrenta::fuzz
