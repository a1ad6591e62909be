/*
 * Turns the text of a movie description into a Description value. parse goes line by line, cuts
 * the comment, splits the rest into words and lets the first word choose the branch. An instance
 * line sets the instance that the label lines below it fill, so the order of those lines matters.
 * A line that does not parse goes to logOnce, which remembers reported lines in the engine
 * context, and changes nothing in the result. load puts file reading in front of parse.
 */
#include "engine/lwf/Description.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

#include "engine/base/EngineContext.h"
#include "engine/base/FileUtils.h"
#include "engine/base/NumberRange.h"
#include "engine/base/log.h"

namespace engine {
namespace lwf {

namespace {

// Movies are created again and again (snowflakes): report each bad line only once a run.
struct LoggedLines {
    std::set<std::string> seen;
};

void logOnce(const std::string& source, int lineNo, const std::string& line, const char* why) {
    std::set<std::string>& seen = EngineContext::current().state<LoggedLines>().seen;
    if (seen.size() >= 4096) seen.clear();  // a flood of damaged files cannot grow it without end
    // The reason is not part of the key, but the text is: a line that changed in the file is
    // reported again.
    std::string key = source + '\n' + std::to_string(lineNo) + '\n' + line;
    if (!seen.insert(key).second) return;
    log("lwf: %s:%d: %s, line skipped: %s", source.c_str(), lineNo, why, line.c_str());
}

// Whole word as a finite number.
bool toNumber(const std::string& word, double& out) {
    if (word.empty()) return false;
    const char* begin = word.c_str();
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(begin, &end);
    // 12px leaves end short of the word's end, 1e999 sets errno, and inf parses as a whole word,
    // so it takes isfinite to refuse it.
    if (errno != 0 || end != begin + word.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace

const Description::Label* Description::Instance::findLabel(const std::string& label) const {
    for (const Label& l : labels)
        if (l.name == label) return &l;
    return nullptr;
}

const Description::Instance* Description::findInstance(const std::string& name) const {
    for (const Instance& i : instances)
        if (i.name == name) return &i;
    return nullptr;
}

Description Description::parse(const std::string& text, const std::string& source) {
    Description d;
    Instance* current = nullptr;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        // Left in place, the byte order mark would stick to the first word and turn lwf into an
        // unknown directive.
        if (lineNo == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
        // splitWords would drop the carriage return anyway; removing it here keeps it out of the
        // log.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // With no # find gives npos and substr takes the whole line. A # inside a word cuts it
        // too: a#b.png becomes a.
        std::vector<std::string> w = splitWords(raw.substr(0, raw.find('#')));
        if (w.empty()) continue;
        const std::string& key = w[0];
        double a = 0, b = 0;
        if (key == "lwf") {
            int version = 0;
            // 1 and 1.0 pass, 1.5 fails the floor test.
            if (w.size() != 2 || !toNumber(w[1], a) || a != std::floor(a) ||
                !toIntInRange(a, INT_MIN, INT_MAX, version)) {
                logOnce(source, lineNo, raw, "bad version");
                continue;
            }
            d.version = version;
            if (d.version != 1) logOnce(source, lineNo, raw, "unknown version, read as version 1");
        } else if (key == "size") {
            if (w.size() != 3 || !toNumber(w[1], a) || !toNumber(w[2], b) || a <= 0 || b <= 0) {
                logOnce(source, lineNo, raw, "bad size");
                continue;
            }
            d.size = Size(float(a), float(b));
        } else if (key == "picture") {
            if (w.size() != 2) {
                logOnce(source, lineNo, raw, "bad picture");
                continue;
            }
            d.picture = w[1];
        } else if (key == "instance") {
            if (w.size() != 2) {
                logOnce(source, lineNo, raw, "bad instance");
                continue;
            }
            current = nullptr;
            for (Instance& i : d.instances)
                if (i.name == w[1]) current = &i;
            if (!current) {
                d.instances.push_back(Instance{w[1], {}});
                // The pointer is taken after push_back, which may move the elements of the vector.
                current = &d.instances.back();
            }
        } else if (key == "label") {
            if (!current) {
                logOnce(source, lineNo, raw, "label before any instance");
                continue;
            }
            if (w.size() < 3 || w.size() > 4 || !toNumber(w[2], a) || a <= 0) {
                logOnce(source, lineNo, raw, "bad label");
                continue;
            }
            // The first label of a name wins; another instance may use the same name.
            if (current->findLabel(w[1])) {
                logOnce(source, lineNo, raw, "repeated label");
                continue;
            }
            current->labels.push_back(Label{w[1], float(a), w.size() == 4 ? w[3] : std::string()});
        } else {
            logOnce(source, lineNo, raw, "unknown directive");
        }
    }
    return d;
}

bool Description::load(const std::string& path, Description& out) {
    std::string text;
    if (path.empty() || !FileUtils::getInstance()->getContents(path, text)) {
        // A failed load overwrites what the caller had in out.
        out = Description();
        return false;
    }
    out = parse(text, path);
    return true;
}

}  // namespace lwf
}  // namespace engine
