#pragma once
#include <map>
#include <vector>

#include "engine/base/types.h"
#include "engine/event/Event.h"

namespace engine {

// Input from the platform, queued and dispatched at the start of the next frame.
// Consecutive events of one kind (fingers going down in the same frame) form one event.
class InputQueue {
public:
    static InputQueue* getInstance();
    ~InputQueue() { clear(); }
    void touchBegan(int id, const Vec2& designPoint);
    void touchMoved(int id, const Vec2& designPoint);
    void touchEnded(int id, const Vec2& designPoint);
    void touchCancelled(int id, const Vec2& designPoint);
    // Every finger down at this point of the queue is cancelled where it is, as when the
    // window loses focus.
    void cancelAllTouches();
    void keyPressed(EventKeyboard::KeyCode key);
    void keyReleased(EventKeyboard::KeyCode key);
    void flush();
    void clear();
    size_t activeTouches() const { return touches_.size(); }

private:
    enum class Kind { BEGAN, MOVED, ENDED, CANCELLED, CANCEL_ALL, KEY_DOWN, KEY_UP };
    struct Item {
        Kind kind;
        int id;
        Vec2 p;
        EventKeyboard::KeyCode key;
    };
    std::vector<Item> pending_;
    std::map<int, Touch*> touches_;
};

}  // namespace engine
