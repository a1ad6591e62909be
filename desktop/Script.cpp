#include "Script.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {
constexpr double kFrame = 1.0 / 60.0;

bool number(std::istringstream& in, double& v) {
    std::string tok;
    if (!(in >> tok)) return false;
    char* end = nullptr;
    v = std::strtod(tok.c_str(), &end);
    return end && *end == 0 && std::isfinite(v);
}
}  // namespace

bool parseScript(const std::string& text, std::vector<ScriptStep>& out, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    std::vector<ScriptStep> steps;
    while (std::getline(lines, line)) {
        ++lineNo;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        double at;
        std::string cmd;
        if (!(in >> std::ws) || in.peek() == EOF) continue;
        auto bad = [&](const std::string& why) {
            error = "script line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        if (!number(in, at) || at < 0) return bad("expected a time in seconds");
        if (!(in >> cmd)) return bad("expected a command");
        ScriptStep s;
        s.at = at;
        if (cmd == "tap") {
            double x, y;
            if (!number(in, x) || !number(in, y)) return bad("tap needs X Y");
            s.kind = ScriptStep::DOWN; s.x = float(x); s.y = float(y);
            steps.push_back(s);
            s.kind = ScriptStep::UP; s.at = at + kFrame;
            steps.push_back(s);
        } else if (cmd == "drag") {
            double x1, y1, x2, y2, secs;
            if (!number(in, x1) || !number(in, y1) || !number(in, x2) || !number(in, y2) || !number(in, secs) ||
                secs < 0)
                return bad("drag needs X1 Y1 X2 Y2 SECONDS");
            s.kind = ScriptStep::DOWN; s.x = float(x1); s.y = float(y1);
            steps.push_back(s);
            int n = std::max(1, int(std::lround(secs / kFrame)));
            for (int i = 1; i <= n; ++i) {
                double f = double(i) / n;
                ScriptStep m;
                m.kind = ScriptStep::MOVE;
                m.at = at + i * kFrame;
                m.x = float(x1 + (x2 - x1) * f);
                m.y = float(y1 + (y2 - y1) * f);
                steps.push_back(m);
            }
            ScriptStep u;
            u.kind = ScriptStep::UP; u.at = at + (n + 1) * kFrame; u.x = float(x2); u.y = float(y2);
            steps.push_back(u);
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
        } else if (cmd == "screenshot") {
            if (!(in >> s.file)) return bad("screenshot needs a file");
            s.kind = ScriptStep::SCREENSHOT;
            steps.push_back(s);
        } else {
            return bad("unknown command '" + cmd + "'");
        }
        std::string extra;
        if (in >> extra) return bad("unexpected '" + extra + "'");
    }
    std::stable_sort(steps.begin(), steps.end(), [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; });
    out = std::move(steps);
    return true;
}
