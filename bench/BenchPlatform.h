#pragma once
#include <benchmark/benchmark.h>

#include <string>

#include "engine/platform/Platform.h"

// Starts a fresh platform for a benchmark; false, with the benchmark skipped, when it
// cannot draw as asked.
inline bool startBenchPlatform(benchmark::State& state, const engine::PlatformOptions& po) {
    engine::Platform::shutdown();
    engine::Platform* platform = engine::Platform::getInstance();
    if (platform->init(po)) return true;
    state.SkipWithError(("no GL: " + platform->drawingError()).c_str());
    engine::Platform::shutdown();
    return false;
}
