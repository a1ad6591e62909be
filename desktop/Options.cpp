#include "Options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "frame/LocalDate.h"

namespace {
// The whole text is the number: no blanks around it, nothing after it, nothing out of range.
bool wholeNumber(const std::string& s) {
    return !s.empty() && !std::isspace(static_cast<unsigned char>(s[0]));
}
bool toDouble(const std::string& s, double& out) {
    if (!wholeNumber(s)) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    return errno == 0 && end && *end == 0 && std::isfinite(out);
}
bool toLong(const std::string& s, long& out) {
    if (!wholeNumber(s)) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtol(s.c_str(), &end, 10);
    return errno == 0 && end && *end == 0;
}
}  // namespace

const char* usageText() {
    return "usage: pemo [--headless] [--seconds S] [--size WxH] [--lang CODE] [--date YYYY-MM-DDTHH:MM:SS]\n"
           "            [--seed N] [--data DIR] [--content DIR] [--script FILE] [--trace] [--monkey N]\n"
           "            [--workers N]\n";
}

bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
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
            o.help = true;
        } else if (a == "--seconds") {
            if (!value(v)) return false;
            if (!toDouble(v, o.seconds) || o.seconds < 0) { error = "bad --seconds value: " + v; return false; }
        } else if (a == "--size") {
            if (!value(v)) return false;
            size_t x = v.find('x');
            long w = 0, h = 0;
            if (x == std::string::npos || !toLong(v.substr(0, x), w) || !toLong(v.substr(x + 1), h) ||
                w < Options::kMinSide || h < Options::kMinSide || w > Options::kMaxSide || h > Options::kMaxSide) {
                error = "bad --size value (want WxH, " + std::to_string(Options::kMinSide) + " to " +
                        std::to_string(Options::kMaxSide) + " a side): " + v;
                return false;
            }
            o.width = int(w);
            o.height = int(h);
        } else if (a == "--lang") {
            if (!value(o.lang)) return false;
            if (o.lang.size() < 2) { error = "bad --lang value: " + o.lang; return false; }
        } else if (a == "--date") {
            if (!value(o.date)) return false;
            time_t t;
            if (!LocalDate::parse(o.date.c_str(), t)) { error = "bad --date value (want YYYY-MM-DDTHH:MM:SS): " + o.date; return false; }
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!toLong(v, o.seed)) { error = "bad --seed value: " + v; return false; }
            o.hasSeed = true;
        } else if (a == "--data") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--content") {
            if (!value(o.contentDir)) return false;
        } else if (a == "--script") {
            if (!value(o.scriptFile)) return false;
        } else if (a == "--monkey") {
            if (!value(v)) return false;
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

std::string dataFolder(const Options& o) {
    if (!o.dataDir.empty()) return o.dataDir;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/pemo";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/pemo";
}

std::string contentFolder(const Options& o) {
    if (!o.contentDir.empty()) return o.contentDir;
#ifdef PEMO_DEFAULT_CONTENT_DIR
    return PEMO_DEFAULT_CONTENT_DIR;
#else
    return "content";
#endif
}
