/*
 * Plays a sorted script into the input queue and the platform, one frame at a time. Before each
 * frame apply feeds the steps that are due and slips in the moves of running drags;
 * takeScreenshots follows the drawing, and endRun comes once after the loop. Running drags point
 * into the caller's step list, so that list must outlive the player and stay unchanged.
 */
#include "ScriptPlayer.h"

#include <cstdio>

#include "engine/event/Event.h"
#include "engine/platform/InputQueue.h"
#include "engine/platform/Platform.h"

using namespace engine;

void ScriptPlayer::feed(const ScriptStep& s) {
    InputQueue* q = InputQueue::getInstance();
    switch (s.kind) {
        case ScriptStep::DOWN:
            if (s.ofDrag) ++heldDrags_;
            q->touchBegan(s.id, Vec2(s.x, s.y));
            break;
        case ScriptStep::UP:
            if (s.ofDrag && voidDragEnds_ > 0) {  // the drag was cancelled: its finger is up already
                --voidDragEnds_;
                break;
            }
            if (s.ofDrag) --heldDrags_;
            q->touchEnded(s.id, Vec2(s.x, s.y));
            break;
        case ScriptStep::MOVE: q->touchMoved(s.id, Vec2(s.x, s.y)); break;
        case ScriptStep::CANCEL:
            drags_.clear();  // a cancelled drag moves no more, nor lifts a later finger
            // With one drag held, this leaves 0 held and 1 release to skip. When that release
            // falls due it is dropped, so it cannot lift a finger pressed since.
            voidDragEnds_ += heldDrags_;
            heldDrags_ = 0;
            q->cancelAllTouches();
            break;
        case ScriptStep::KEY_BACK:
            q->keyPressed(EventKeyboard::KeyCode::KEY_BACK);
            q->keyReleased(EventKeyboard::KeyCode::KEY_BACK);
            break;
        case ScriptStep::BACKGROUND: Platform::getInstance()->toBackground(); break;
        case ScriptStep::FOREGROUND: Platform::getInstance()->toForeground(); break;
        // apply returns before it feeds a QUIT, so there is nothing to do here.
        case ScriptStep::QUIT: break;
        case ScriptStep::SCREENSHOT: due_.push_back(s.file); break;
        case ScriptStep::DRAG: drags_.push_back({&s, 0}); break;
    }
}

// The moves of the drags under way due by `until`, in time order.
void ScriptPlayer::moveDrags(double until) {
    // Each pass makes the single earliest move due, so overlapping drags interleave by time. The
    // search starts afresh because the erase below invalidates `first`.
    for (;;) {
        Drag* first = nullptr;
        for (Drag& d : drags_)
            if (d.nextAt() <= until + 1e-6 && (!first || d.nextAt() < first->nextAt())) first = &d;
        if (!first) break;
        float x = 0, y = 0;
        // `done` goes up first because moves count from 1; nextAt has already used the old value,
        // which puts move 1 at the step's own time.
        first->step->dragPoint(++first->done, x, y);
        InputQueue::getInstance()->touchMoved(first->step->id, Vec2(x, y));
        if (first->done >= first->step->frames) drags_.erase(drags_.begin() + (first - drags_.data()));
    }
}

bool ScriptPlayer::apply(double now) {
    // The slack keeps a step whose time is a rounding error past `now` from slipping to the next
    // frame.
    while (next_ < steps_.size() && steps_[next_].at <= now + 1e-6) {
        const ScriptStep& s = steps_[next_++];
        // Drag moves due before this step go first, so a drag's last move is queued before its
        // release.
        moveDrags(s.at);
        if (s.kind == ScriptStep::QUIT) return false;
        feed(s);
    }
    moveDrags(now);
    return true;
}

void ScriptPlayer::takeScreenshots() {
    for (const std::string& file : due_) {
        std::string error;
        if (!Platform::getInstance()->saveScreenshot(file, error)) {
            fprintf(stderr, "pemo: screenshot %s not written: %s\n", file.c_str(), error.c_str());
            ++failed_;
        }
    }
    due_.clear();
}

void ScriptPlayer::endRun() {
    std::vector<std::string> untaken;
    untaken.swap(due_);
    for (size_t i = next_; i < steps_.size(); ++i)
        if (steps_[i].kind == ScriptStep::SCREENSHOT) untaken.push_back(steps_[i].file);
    // Marks the rest as dealt with, so a second call would count nothing twice.
    next_ = steps_.size();
    for (const std::string& file : untaken) {
        fprintf(stderr, "pemo: screenshot %s not written: the run ended before its frame\n", file.c_str());
        ++failed_;
    }
}

// runGame asks this before it sets up the platform, to decide whether a headless run has to draw.
bool ScriptPlayer::hasScreenshots(const std::vector<ScriptStep>& steps) {
    for (const ScriptStep& s : steps)
        if (s.kind == ScriptStep::SCREENSHOT) return true;
    return false;
}
