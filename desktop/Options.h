#pragma once
#include <string>
#include <vector>

// Command line of the desktop program.
struct Options {
    // --size takes kMinSide to kMaxSide pixels a side: a larger frame costs gigabytes of buffers.
    static constexpr int kMinSide = 64, kMaxSide = 4096;

    bool headless = false;
    double seconds = -1;  // < 0: until the game ends
    int width = 1024, height = 768;
    std::string lang;
    std::string date;
    bool hasSeed = false;
    long seed = 0;
    std::string dataDir;
    std::string contentDir;
    std::string scriptFile;
    bool trace = false;
    long monkeyEvents = 0;
    int monkeyWorkers = 0;  // 0: as many as the run's length and the machine suit
    bool help = false;
};

// Fills `out`; on a bad command line returns false with a message in `error`.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
const char* usageText();
// The settings folder: --data, else $XDG_DATA_HOME/pemo, else ~/.local/share/pemo.
std::string dataFolder(const Options& o);
// The content pack: --content, else the one the build made.
std::string contentFolder(const Options& o);
