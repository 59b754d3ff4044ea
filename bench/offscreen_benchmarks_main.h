#pragma once

#include "offscreen_main.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace dovrenta::bench {

// The main() of a Google Benchmark program over the application's widgets:
// `setUp` builds what the benchmarks share once the offscreen application
// stands, `tearDown` releases it while the application still lives.
inline int runOffscreenBenchmarks(
    int& argc, char** argv, const std::function<void()>& setUp, const std::function<void()>& tearDown)
{
    return runOffscreen(argc, argv, [&](int) {
        setUp();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        tearDown();
        return 0;
    });
}

} // namespace dovrenta::bench
