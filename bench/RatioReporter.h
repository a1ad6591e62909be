#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

// The console report, keeping each benchmark's counters for the ratios printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal.
    RatioReporter();
    void ReportRuns(const std::vector<Run>& runs) override;
    // A counter of a run by name ("BM_SpritePair/textures:1/gl:1", "cpu_ratio"); false when
    // the run or the counter is not there.
    bool counter(const std::string& run, const std::string& name, double& out) const;
    // Prints our cost over SDL_Renderer's for each scene, from the interleaved pairs.
    void printRatios(std::FILE* out) const;

private:
    std::map<std::string, benchmark::UserCounters> counters_;
};
