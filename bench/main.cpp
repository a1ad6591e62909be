// pemo_bench: the frame benchmarks, then our cost over SDL_Renderer's for each scene.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "RatioReporter.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios(stdout);
    benchmark::Shutdown();
    return 0;
}
