#pragma once
#include <string>
#include <vector>

// Command line of the desktop program.
struct Options {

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

// The sides --size accepts, in pixels: a larger frame costs gigabytes of buffers and minutes a second.
constexpr long kMinSide = 64, kMaxSide = 4096;

// Fills `out`; on a bad command line returns false with a message in `error`.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
// The usage lines; helpText() adds what every option does.
const char* usageText();
std::string helpText();
// The folder as an absolute path (a relative one taken from the working folder).
std::string absoluteFolder(const std::string& dir);
// The settings folder, absolute: --data, else $XDG_DATA_HOME/pemo, else ~/.local/share/pemo.
std::string dataFolder(const Options& o);
// The content pack: --content, else the one the build made.
std::string contentFolder(const Options& o);
