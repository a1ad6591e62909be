#include "ScriptPlayer.h"

#include <cstdio>

#include "engine/event/Event.h"
#include "engine/platform/InputQueue.h"
#include "engine/platform/Platform.h"

using namespace engine;

bool ScriptPlayer::apply(double now) {
    while (next_ < steps_.size() && steps_[next_].at <= now + 1e-6) {
        const ScriptStep& s = steps_[next_++];
        InputQueue* q = InputQueue::getInstance();
        switch (s.kind) {
            case ScriptStep::DOWN: q->touchBegan(s.id, Vec2(s.x, s.y)); break;
            case ScriptStep::MOVE: q->touchMoved(s.id, Vec2(s.x, s.y)); break;
            case ScriptStep::UP: q->touchEnded(s.id, Vec2(s.x, s.y)); break;
            case ScriptStep::KEY_BACK:
                q->keyPressed(EventKeyboard::KeyCode::KEY_BACK);
                q->keyReleased(EventKeyboard::KeyCode::KEY_BACK);
                break;
            case ScriptStep::BACKGROUND: Platform::getInstance()->toBackground(); break;
            case ScriptStep::FOREGROUND: Platform::getInstance()->toForeground(); break;
            case ScriptStep::QUIT: return false;
            case ScriptStep::SCREENSHOT: due_.push_back(s.file); break;
        }
    }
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

bool ScriptPlayer::hasScreenshots(const std::vector<ScriptStep>& steps) {
    for (const ScriptStep& s : steps)
        if (s.kind == ScriptStep::SCREENSHOT) return true;
    return false;
}
