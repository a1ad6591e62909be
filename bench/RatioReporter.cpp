/*
 * Shows the usual console report while storing the counters of finished runs by name, then turns
 * those of BM_SpritePair into a table with a row per texture count and a column per backend.
 * printRatios only reads what ReportRuns stored, so it belongs after the benchmarks have run.
 */
#include "RatioReporter.h"

#include <unistd.h>

#include <cstdio>

RatioReporter::RatioReporter()
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OutputOptions(OO_Tabular | OO_Color) : OO_Tabular) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
        if (r.error_occurred) continue;
        // With repetitions the median stands for the benchmark (a busy machine skews the mean).
        if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
        // The key has no aggregate suffix, so with repetitions the median, reported after the
        // single runs, replaces their counters.
        counters_[r.run_name.str()] = r.counters;
    }
}

bool RatioReporter::counter(const std::string& run, const std::string& name, double& out) const {
    auto it = counters_.find(run);
    if (it == counters_.end()) return false;
    auto c = it->second.find(name);
    if (c == it->second.end()) return false;
    out = c->second.value;
    return true;
}

void RatioReporter::printRatios(std::FILE* out) const {
    std::fprintf(out,
                 "\nOur cost over SDL_Renderer's, 2,000 moving sprites a frame, medians of the ratios of\n"
                 "interleaved pairs (CPU: the benchmark thread's time; wall: until the frame is finished):\n");
    std::fprintf(out, "%-13s %-26s %-26s\n", "scene", "ours GL / SDL", "ours no GL / SDL");
    int rows = 0;
    for (int textures : {1, 20}) {
        const std::string t = std::to_string(textures);
        std::string cells[2];
        bool any = false;
        for (int gl : {1, 0}) {
            // Must match the name the library builds from spriteCases' argument names and their
            // order, such as BM_SpritePair/textures:20/gl:0.
            const std::string run = "BM_SpritePair/textures:" + t + "/gl:" + std::to_string(gl);
            double cpu = 0, wall = 0;
            char buf[64];
            // A ratio of 0 is the median of no pairs at all, so it is shown as a dash like a
            // missing run.
            if (counter(run, "cpu_ratio", cpu) && counter(run, "wall_ratio", wall) && cpu > 0) {
                std::snprintf(buf, sizeof buf, "CPU %.2fx  wall %.2fx", cpu, wall);
                any = true;
            } else {
                std::snprintf(buf, sizeof buf, "-");
            }
            cells[gl ? 0 : 1] = buf;
        }
        // A scene with neither cell, for instance one filtered out on the command line, gets no
        // row.
        if (!any) continue;
        ++rows;
        std::fprintf(out, "%-13s %-26s %-26s\n", (t + (textures == 1 ? " texture" : " textures")).c_str(),
                     cells[0].c_str(), cells[1].c_str());
    }
    if (!rows) std::fprintf(out, "(no interleaved pairs ran)\n");
}
