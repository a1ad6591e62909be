/*
 * Turns the command line into an Options and works out which folders a run uses. parseOptions
 * walks the arguments once from left to right, checks each value as it meets it and stops at the
 * first bad one, leaving the fields set so far as they are. An option given twice keeps its last
 * value. The folder functions take the filled Options afterwards and treat an empty dataDir or
 * contentDir as not given. They only build paths: no folder is created or looked for here.
 */
#include "Options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdlib>

#include <unistd.h>

#include "frame/LocalDate.h"

namespace {
// The whole text is the number: no blanks around it, nothing after it, nothing out of range.
bool wholeNumber(const std::string& s) {
    // strtod and strtol skip leading blanks and turn an empty string into 0 with nothing left
    // over, so both cases have to be refused before the call. The cast is needed because isspace
    // is undefined for negative char values.
    return !s.empty() && !std::isspace(static_cast<unsigned char>(s[0]));
}
bool toDouble(const std::string& s, double& out) {
    if (!wholeNumber(s)) return false;
    char* end = nullptr;
    // The library sets errno only on failure and never clears it, so an old ERANGE would make a
    // good number look out of range.
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    // "5s" stops at the s and fails the *end test, "1e999" sets ERANGE, and "inf" or "nan" parse
    // without an error, which leaves them to isfinite. `out` is written even when the result is
    // false.
    return errno == 0 && end && *end == 0 && std::isfinite(out);
}
bool toLong(const std::string& s, long& out) {
    if (!wholeNumber(s)) return false;
    char* end = nullptr;
    errno = 0;
    // Base 10 is fixed: "010" is 10, and "0x10" stops at the x and is refused.
    out = std::strtol(s.c_str(), &end, 10);
    return errno == 0 && end && *end == 0;
}
}  // namespace

const char* usageText() {
    return "usage: pemo [--headless] [--seconds S] [--size WxH] [--lang CODE] [--date YYYY-MM-DDTHH:MM:SS]\n"
           "            [--seed N] [--data DIR] [--content DIR] [--script FILE] [--trace] [--monkey N]\n"
           "            [--workers N]\n";
}

// The --size limits come from the constants parseOptions checks. The 1024x768 default and the 1 to
// 64 workers are typed by hand, so a change to those has to be made here too.
std::string helpText() {
    std::string t = usageText();
    t += "\n"
         "Runs Pemo's Vorlin in a resizable window, or headless.\n"
         "\n"
         "  --headless        no window: the clock runs as fast as it can at 1/60 s a frame\n"
         "                    (a window without --script plays by the wall clock)\n"
         "  --seconds S       stop after S seconds of game time\n"
         "  --size WxH        the window (or headless frame) size in pixels, each side " +
         std::to_string(kMinSide) + " to " + std::to_string(kMaxSide) +
         "\n"
         "                    (default 1024x768)\n"
         "  --lang CODE       the device language: en, ko, zh, fr, ...; the game speaks Korean for ko,\n"
         "                    Chinese for zh and English for every other (an unknown code: English)\n"
         "  --date D          the local date and time the game reads, YYYY-MM-DDTHH:MM:SS\n"
         "  --seed N          seed the game's random numbers with N (the same seed plays the same)\n"
         "  --data DIR        the settings folder (default $XDG_DATA_HOME/pemo, else\n"
         "                    ~/.local/share/pemo); photos go in its \"files\" folder\n"
         "  --content DIR     the content pack (default: the placeholder pack the build made)\n"
         "  --script FILE     timed input, one line each: AT tap X Y, AT drag X1 Y1 X2 Y2 SECONDS,\n"
         "                    AT key back, AT background, AT foreground, AT quit, AT screenshot FILE\n"
         "                    (AT in seconds of game time, points in design coordinates)\n"
         "  --trace           one line per event on standard output: T kind text\n"
         "  --monkey N        the random-input soak: N random touches, Back keys and lifecycle events\n"
         "  --workers N       workers sharing a --monkey run side by side, 1 to 64\n"
         "  --help, -h        this text\n"
         "\n"
         "A bad command line or script exits with status 2.\n";
    return t;
}

bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like and moves i onto it, so the loop does not
        // read it again as an option: "--data --trace" names a folder "--trace". `a` still refers
        // to the option itself, which the messages rely on.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--trace") {
            o.trace = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after --help, so a bad argument later on the line still wins over
            // the help text.
            o.help = true;
        } else if (a == "--seconds") {
            if (!value(v)) return false;
            // 0 is a valid length. Negative values are refused, which keeps the default -1 free to
            // mean no limit.
            if (!toDouble(v, o.seconds) || o.seconds < 0) { error = "bad --seconds value: " + v; return false; }
        } else if (a == "--size") {
            if (!value(v)) return false;
            size_t x = v.find('x');
            long w = 0, h = 0;
            // The npos test must come first, since npos + 1 wraps to 0. "800x" leaves an empty
            // height and "800x600x2" leaves "600x2"; toLong refuses both. The range is checked on
            // the longs, before they are narrowed to int.
            if (x == std::string::npos || !toLong(v.substr(0, x), w) || !toLong(v.substr(x + 1), h) ||
                w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide) {
                error = "bad --size value (want WxH, each side " + std::to_string(kMinSide) + " to " +
                        std::to_string(kMaxSide) + " pixels): " + v;
                return false;
            }
            o.width = int(w);
            o.height = int(h);
        } else if (a == "--lang") {
            if (!value(o.lang)) return false;
            // Only the length is checked here; main warns about a code the game does not know and
            // carries on.
            if (o.lang.size() < 2) { error = "bad --lang value: " + o.lang; return false; }
        } else if (a == "--date") {
            if (!value(o.date)) return false;
            // The parsed time is dropped: this only checks the text, and runGame parses it again
            // when it sets the clock.
            time_t t;
            if (!LocalDate::parse(o.date.c_str(), t)) { error = "bad --date value (want YYYY-MM-DDTHH:MM:SS): " + o.date; return false; }
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!toLong(v, o.seed)) { error = "bad --seed value: " + v; return false; }
            // 0 and negative numbers are valid seeds, so a separate flag has to tell that one was
            // given.
            o.hasSeed = true;
        } else if (a == "--data") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--content") {
            if (!value(o.contentDir)) return false;
        } else if (a == "--script") {
            if (!value(o.scriptFile)) return false;
        } else if (a == "--monkey") {
            if (!value(v)) return false;
            // 0 is accepted and means no soak: main then plays an ordinary run.
            if (!toLong(v, o.monkeyEvents) || o.monkeyEvents < 0) { error = "bad --monkey value: " + v; return false; }
        } else if (a == "--workers") {
            if (!value(v)) return false;
            long n = 0;
            if (!toLong(v, n) || n < 1 || n > 64) { error = "bad --workers value (want 1 to 64): " + v; return false; }
            o.monkeyWorkers = int(n);
        } else {
            error = "unknown option: " + a;
            return false;
        }
    }
    return true;
}

// Works on the text alone: ".." and links stay as written. From /home/u, "./a" becomes "/home/u/a"
// and "." becomes "/home/u". When the working folder cannot be read, the relative path comes back
// unchanged.
std::string absoluteFolder(const std::string& dir) {
    if (dir.empty() || dir[0] == '/') return dir;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return dir;
    std::string base = cwd;
    std::string rest = dir;
    while (rest.compare(0, 2, "./") == 0) rest.erase(0, 2);
    if (rest == ".") rest.clear();
    if (rest.empty()) return base;
    // The root already ends in a slash, so joining it the usual way would give "//a".
    return base == "/" ? "/" + rest : base + "/" + rest;
}

std::string dataFolder(const Options& o) {
    if (!o.dataDir.empty()) return absoluteFolder(o.dataDir);
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is ignored, as if it were not set.
    if (xdg && *xdg == '/') return std::string(xdg) + "/pemo";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/pemo";
}

// A relative --content stays relative, unlike --data. runGame also calls this with a default
// Options to find the manifest of the built pack.
std::string contentFolder(const Options& o) {
    if (!o.contentDir.empty()) return o.contentDir;
#ifdef PEMO_DEFAULT_CONTENT_DIR
    return PEMO_DEFAULT_CONTENT_DIR;
#else
    return "content";
#endif
}
