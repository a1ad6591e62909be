/*
 * Passes results through to the normal console output while remembering their times, then prints
 * how the engine's frames compare with SDL_Renderer's. ReportRuns fills a map keyed by run name,
 * and printRatios reads it back through find, so the ratios make sense only once the runs have
 * been reported. A later result with the same name replaces the earlier one.
 */
#include "RatioReporter.h"

#include <unistd.h>

#include <cstdio>

RatioReporter::RatioReporter()
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OutputOptions(OO_Tabular | OO_Color) : OO_Tabular) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
        // A failed run leaves no entry, so it later shows as a dash or, for the SDL baseline,
        // drops its row.
        if (r.error_occurred) continue;
        // With repetitions the median stands for the benchmark (a busy machine skews the mean).
        if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
        Times t;
        // Adjusted times are per iteration and already scaled to the run's unit, which is why the
        // unit is stored with them.
        t.cpu = r.GetAdjustedCPUTime();
        t.real = r.GetAdjustedRealTime();
        t.unit = r.time_unit;
        times_[r.run_name.str()] = t;
    }
}

// On a miss, out is left untouched.
bool RatioReporter::find(const std::string& name, Times& out) const {
    auto it = times_.find(name);
    if (it == times_.end()) return false;
    out = it->second;
    return true;
}

void RatioReporter::printRatios(std::FILE* out) const {
    std::fprintf(out,
                 "\nOur cost over SDL_Renderer's, 2,000 moving sprites a frame "
                 "(CPU: the benchmark thread's time; wall: until the frame is finished):\n");
    std::fprintf(out, "%-13s %-26s %-26s\n", "scene", "ours GL / SDL", "ours no GL / SDL");
    int rows = 0;
    for (int textures : {1, 20}) {
        const std::string t = std::to_string(textures);
        Times sdl, gl, nogl;
        if (!find("BM_SdlRenderer/textures:" + t, sdl)) continue;
        ++rows;
        auto cell = [&](const char* name, Times& ours) {
            char buf[64];
            // Times in different units are not converted but shown as a dash, and the checks on
            // sdl keep the divisions from hitting zero. With 3.0 against 2.0 in the same unit the
            // cell reads 1.50x.
            if (!find(name, ours) || ours.unit != sdl.unit || sdl.cpu <= 0 || sdl.real <= 0)
                std::snprintf(buf, sizeof buf, "-");
            else
                std::snprintf(buf, sizeof buf, "CPU %.2fx  wall %.2fx", ours.cpu / sdl.cpu, ours.real / sdl.real);
            return std::string(buf);
        };
        const std::string a = cell(("BM_Engine/textures:" + t + "/gl:1").c_str(), gl);
        const std::string b = cell(("BM_Engine/textures:" + t + "/gl:0").c_str(), nogl);
        std::fprintf(out, "%-13s %-26s %-26s\n", (t + (textures == 1 ? " texture" : " textures")).c_str(), a.c_str(),
                     b.c_str());
    }
    if (!rows) std::fprintf(out, "(no SDL_Renderer run to compare with)\n");
}
