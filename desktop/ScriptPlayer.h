#pragma once
#include <string>
#include <vector>

#include "Script.h"

// Plays a script into the running game: input and lifecycle steps before the frame they
// are due in, screenshots of that frame once it is drawn.
class ScriptPlayer {
public:
    explicit ScriptPlayer(const std::vector<ScriptStep>& steps) : steps_(steps) {}
    // Feeds the steps due at `now` (game time before the frame); false once one asks to quit.
    bool apply(double now);
    // Writes the screenshots due this frame; call after drawing, before the picture is shown.
    void takeScreenshots();
    // Counts as failed, and says so, every screenshot the run ended before (its frame was not drawn).
    void endRun();
    int failedScreenshots() const { return failed_; }
    static bool hasScreenshots(const std::vector<ScriptStep>& steps);

private:
    struct Drag {
        const ScriptStep* step;
        long done;  // moves made
        double nextAt() const { return step->at + double(done) * kScriptFrame; }
    };
    void feed(const ScriptStep& s);
    void moveDrags(double until);

    const std::vector<ScriptStep>& steps_;
    size_t next_ = 0;
    std::vector<Drag> drags_;  // drags under way
    int heldDrags_ = 0;        // drags pressed and not yet released
    int voidDragEnds_ = 0;     // releases of cancelled drags still to come, to be skipped
    std::vector<std::string> due_;
    int failed_ = 0;
};
