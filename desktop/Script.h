#pragma once
#include <string>
#include <vector>

// Timed input read from a script file: one "AT command args" a line, AT in seconds of
// game time, points in design coordinates (origin bottom-left). '#' starts a comment.
struct ScriptStep {
    enum Kind { DOWN, MOVE, UP, KEY_BACK, BACKGROUND, FOREGROUND, QUIT, SCREENSHOT } kind = DOWN;
    double at = 0;
    float x = 0, y = 0;
    int id = 0;
    std::string file;
};

// Expands taps and drags into per-frame steps, sorted by time. False with a message
// naming the line when a line is malformed.
bool parseScript(const std::string& text, std::vector<ScriptStep>& out, std::string& error);
