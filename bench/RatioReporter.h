#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <string>

// The console report, keeping each benchmark's times per iteration for the ratios printed
// after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Times {
        double cpu = 0, real = 0;  // in the run's time unit
        benchmark::TimeUnit unit = benchmark::kNanosecond;
    };
    // Colour only on a terminal.
    RatioReporter();
    void ReportRuns(const std::vector<Run>& runs) override;
    // Times of a run by name ("BM_Engine/textures:1/gl:1"); false when it did not run.
    bool find(const std::string& name, Times& out) const;
    // Prints our cost over SDL_Renderer's for each scene.
    void printRatios(std::FILE* out) const;

private:
    std::map<std::string, Times> times_;
};
