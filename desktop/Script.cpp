/*
 * Loads a script file and turns its text into a list of ScriptStep sorted by time. parseScript
 * reads line by line, expanding each tap and drag into several steps, and then makes the checks
 * that need the whole script: drags against the end of the run, and fingers in time order. The end
 * is known only after the last line, because a quit may stand anywhere in the text. The caller's
 * list is replaced only when every check has passed.
 */
#include "Script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <sstream>

namespace {
constexpr double kFrame = kScriptFrame;

// Two digits at most, so stoi cannot overflow. "07" is finger 7, "+1" fails the digit test, and
// "10" passes it but is refused by the range.
bool finger(std::istringstream& in, int& id) {
    std::string tok;
    if (!(in >> tok) || tok.empty() || tok.size() > 2) return false;
    for (char c : tok)
        if (c < '0' || c > '9') return false;
    id = std::stoi(tok);
    return id < kScriptFingers;
}

bool number(std::istringstream& in, double& v) {
    std::string tok;
    if (!(in >> tok)) return false;
    char* end = nullptr;
    v = std::strtod(tok.c_str(), &end);
    // The whole word must be the number. Overflow gives an infinity, so isfinite refuses it along
    // with "inf" and "nan".
    return end && *end == 0 && std::isfinite(v);
}
}  // namespace

void ScriptStep::dragPoint(long i, float& px, float& py) const {
    // From x 100 to 200 in 30 frames, move 15 has f = 0.5 and lands on 150, and move 30 has f = 1,
    // the end point. A drag of no frames is at its end at once.
    const double f = frames > 0 ? double(i) / double(frames) : 1.0;
    px = float(x + (double(toX) - x) * f);
    py = float(y + (double(toY) - y) * f);
}

bool readScriptFile(const std::string& path, std::string& text, std::string& error, size_t maxBytes) {
    text.clear();
    // O_NONBLOCK: opening a FIFO with no writer would wait for one; reads of a regular file never block
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = "cannot read script " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    // Asking the open descriptor rather than the path makes sure that the file checked is the file
    // read.
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) error = "cannot read script " + path + ": " + std::strerror(errno);
    else if (!S_ISREG(st.st_mode)) error = "cannot read script " + path + ": not a regular file";
    else if (size_t(st.st_size) > maxBytes) error = "script " + path + " is too large";
    // The tests above report through `error`, so the caller passes it in empty, as main does.
    ok = error.empty();
    char buf[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal broke off the read before any data came; nothing is lost by trying again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read script " + path + ": " + std::strerror(errno);
            ok = false;
        } else if (n == 0) {
            break;
        } else if (text.size() + size_t(n) > maxBytes) {  // it grew since the look
            error = "script " + path + " is too large";
            ok = false;
        } else {
            text.append(buf, size_t(n));
        }
    }
    ::close(fd);
    // A read that fails half way leaves no partial script behind.
    if (!ok) text.clear();
    return ok;
}

namespace {

// The fingers of "down", "move" and "up" lines in time order: each goes down once, moves and
// lifts only while down, and is up again (or cancelled) before the run ends. Taps and drags
// (line 0 here) press and lift finger 0 as the input queue would.
bool checkFingers(const std::vector<ScriptStep>& steps, double end, std::string& error) {
    int downLine[kScriptFingers] = {};  // line of the step holding each finger down, -1 = up
    // 0 already means held by a tap or drag, so the zeros from the initialiser cannot stand for
    // "up".
    std::fill(std::begin(downLine), std::end(downLine), -1);
    auto bad = [&](int line, const std::string& why) {
        error = "script line " + std::to_string(line) + ": " + why;
        return false;
    };
    for (const ScriptStep& s : steps) {
        // Stopping at the first late step is right only because the steps are sorted.
        if (end >= 0 && s.at > end + 1e-9) break;  // not played
        if (s.kind == ScriptStep::CANCEL) std::fill(std::begin(downLine), std::end(downLine), -1);
        if (s.kind != ScriptStep::DOWN && s.kind != ScriptStep::MOVE && s.kind != ScriptStep::UP) continue;
        int& held = downLine[s.id];
        const std::string name = "finger " + std::to_string(s.id);
        if (s.kind == ScriptStep::DOWN) {
            // Only written "down" lines are refused. A tap or drag pressing a held finger 0 passes
            // and leaves the holder's line in place.
            if (held >= 0 && s.line) return bad(s.line, name + " is already down");
            if (held < 0) held = s.line;
        } else {
            if (held < 0 && s.line) return bad(s.line, name + " is not down");
            // The release of a tap counts too: after "down 0" and then a tap, a later "up 0" is
            // refused because finger 0 is already up.
            if (s.kind == ScriptStep::UP) held = -1;
        }
    }
    // Only fingers put down by a "down" line have a line above 0. parseScript checks drags itself,
    // and a tap cut off by the end is let through.
    for (int i = 0; i < kScriptFingers; ++i)
        if (downLine[i] > 0 && end >= 0)
            return bad(downLine[i], "finger " + std::to_string(i) + " is still down when the run ends");
    return true;
}

}  // namespace

bool parseScript(const std::string& text, std::vector<ScriptStep>& out, std::string& error, double runSeconds) {
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    std::vector<ScriptStep> steps;
    struct Release {
        int line;
        double at;
    };
    std::vector<Release> drags;
    double end = runSeconds;  // the run stops at --seconds or at the first quit
    while (std::getline(lines, line)) {
        ++lineNo;
        size_t hash = line.find('#');
        // The cut comes before any word is read, so a screenshot's file name cannot hold a '#'.
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        double at;
        std::string cmd;
        // Blank and comment-only lines are skipped but already counted, which keeps the line
        // numbers in messages right.
        if (!(in >> std::ws) || in.peek() == EOF) continue;
        auto bad = [&](const std::string& why) {
            error = "script line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        if (!number(in, at) || at < 0 || at > kScriptMaxSeconds) return bad("expected a time in seconds");
        if (!(in >> cmd)) return bad("expected a command");
        ScriptStep s;
        s.at = at;
        if (cmd == "tap") {
            double x, y;
            if (!number(in, x) || !number(in, y)) return bad("tap needs X Y");
            s.kind = ScriptStep::DOWN; s.x = float(x); s.y = float(y);
            steps.push_back(s);
            // The release comes one frame after the press, so a frame passes with the finger down.
            // `line` stays 0, which tells checkFingers that this is no "down" or "up" line.
            s.kind = ScriptStep::UP; s.at = at + kFrame;
            steps.push_back(s);
        } else if (cmd == "drag") {
            double x1, y1, x2, y2, secs;
            if (!number(in, x1) || !number(in, y1) || !number(in, x2) || !number(in, y2) || !number(in, secs) ||
                secs < 0)
                return bad("drag needs X1 Y1 X2 Y2 SECONDS");
            if (secs > kScriptMaxSeconds) return bad("drag needs X1 Y1 X2 Y2 SECONDS");
            s.kind = ScriptStep::DOWN; s.x = float(x1); s.y = float(y1);
            s.ofDrag = true;
            steps.push_back(s);
            // 0.5 s gives 30 moves. A drag of 0 s still gets one, so the finger reaches its end
            // point before it lifts.
            const long n = std::max(1L, std::lround(secs / kFrame));
            ScriptStep m = s;
            m.kind = ScriptStep::DRAG;
            m.at = at + kFrame;
            m.toX = float(x2); m.toY = float(y2);
            m.frames = n;
            steps.push_back(m);
            ScriptStep u;
            // One frame after the last move: a drag at 1 s lasting 0.5 s presses at 1, moves from
            // 1 + 1/60 to 1.5 and lifts at 1 + 31/60.
            u.kind = ScriptStep::UP; u.at = at + double(n + 1) * kFrame; u.x = float(x2); u.y = float(y2);
            u.ofDrag = true;
            steps.push_back(u);
            drags.push_back({lineNo, u.at});
        } else if (cmd == "down" || cmd == "move" || cmd == "up") {
            double x, y;
            if (!finger(in, s.id) || !number(in, x) || !number(in, y))
                return bad(cmd + " needs ID X Y (ID 0 to " + std::to_string(kScriptFingers - 1) + ")");
            s.kind = cmd == "down" ? ScriptStep::DOWN : cmd == "move" ? ScriptStep::MOVE : ScriptStep::UP;
            s.x = float(x); s.y = float(y);
            s.line = lineNo;
            steps.push_back(s);
        } else if (cmd == "cancel") {
            s.kind = ScriptStep::CANCEL;
            steps.push_back(s);
        } else if (cmd == "key") {
            std::string k;
            if (!(in >> k) || k != "back") return bad("key takes 'back'");
            s.kind = ScriptStep::KEY_BACK;
            steps.push_back(s);
        } else if (cmd == "background") {
            s.kind = ScriptStep::BACKGROUND;
            steps.push_back(s);
        } else if (cmd == "foreground") {
            s.kind = ScriptStep::FOREGROUND;
            steps.push_back(s);
        } else if (cmd == "quit") {
            s.kind = ScriptStep::QUIT;
            steps.push_back(s);
            // Lines may come in any order of time, so the earliest quit counts, not the first one
            // in the text. It can only shorten the run.
            if (end < 0 || at < end) end = at;
        } else if (cmd == "screenshot") {
            if (!(in >> s.file)) return bad("screenshot needs a file");
            s.kind = ScriptStep::SCREENSHOT;
            steps.push_back(s);
        } else {
            return bad("unknown command '" + cmd + "'");
        }
        std::string extra;
        // Leftover words are refused rather than ignored, so "tap 10 20 30" is an error.
        if (in >> extra) return bad("unexpected '" + extra + "'");
    }
    for (const Release& r : drags) {
        // the run ends before the frame the release is due in
        if (end >= 0 && r.at > end + 1e-9) {
            error = "script line " + std::to_string(r.line) + ": the drag lasts past the end of the run";
            return false;
        }
    }
    // This must come before checkFingers, which follows each finger through time. Stability
    // matters for a "down" and a "move" of the same time: swapped, the move would be refused.
    std::stable_sort(steps.begin(), steps.end(), [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; });
    if (!checkFingers(steps, end, error)) return false;
    out = std::move(steps);
    return true;
}
