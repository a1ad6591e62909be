#pragma once
#include <string>
#include <vector>

// Timed input read from a script file: one "AT command args" a line, AT in seconds of
// game time, points in design coordinates (origin bottom-left). '#' starts a comment.
struct ScriptStep {
    // DOWN, MOVE and UP: finger `id` at (x, y); CANCEL: every finger down is cancelled.
    enum Kind { DOWN, UP, KEY_BACK, BACKGROUND, FOREGROUND, QUIT, SCREENSHOT, DRAG, MOVE, CANCEL } kind = DOWN;
    double at = 0;
    float x = 0, y = 0;
    int id = 0;
    int line = 0;  // the script line of a "down", "move" or "up"
    bool ofDrag = false;  // the press or release of a drag
    std::string file;
    // DRAG: the finger moves from (x, y) to (toX, toY) in `frames` steps, one a frame, the
    // first one at `at`; the player makes the moves as they fall due.
    float toX = 0, toY = 0;
    long frames = 0;
    // Point of move i (1..frames) of a drag.
    void dragPoint(long i, float& px, float& py) const;
};

// Seconds between two moves of a drag.
constexpr double kScriptFrame = 1.0 / 60.0;
// Latest time a script may name, in seconds.
constexpr double kScriptMaxSeconds = 1e9;
// Fingers a script may name: 0 to kScriptFingers - 1.
constexpr int kScriptFingers = 10;

// Turns taps into a press and a release and a drag into a press, one DRAG step and a
// release, sorted by time (lines of the same time keep their order). Taps and drags use
// finger 0; "down ID X Y", "move ID X Y" and "up ID X Y" move one finger of their own, and
// "cancel" cancels every finger down. `runSeconds` (< 0: none) is how long the run lasts: a
// drag, or a finger put down with "down", that is still held when the run (or the script's
// first quit) ends is refused, and so is a "down" of a finger already down or a "move" or
// "up" of one that is not. False with a message naming the line when a line is malformed.
bool parseScript(const std::string& text, std::vector<ScriptStep>& out, std::string& error,
                 double runSeconds = -1);

// Reads a script file of at most `maxBytes`; false with a message when it is no regular
// file, cannot be read or is larger.
bool readScriptFile(const std::string& path, std::string& text, std::string& error,
                    size_t maxBytes = size_t(4) << 20);
