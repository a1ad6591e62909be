/*
 * Collects touches and keys as they arrive and turns them into engine events in flush(), in the
 * order they were queued. A run of neighbouring touch items of one kind becomes one event: two
 * BEGAN items followed by a MOVED give a BEGAN event with two touches, then a MOVED event. Between
 * flushes touches_ holds the fingers that are down, with one reference to each Touch, given up
 * when the finger ends, is cancelled or the queue is cleared.
 */
#include "engine/platform/InputQueue.h"

#include "engine/base/EngineContext.h"
#include "engine/director/Director.h"

namespace engine {

InputQueue* InputQueue::getInstance() { return &EngineContext::current().state<InputQueue>(); }

void InputQueue::touchBegan(int id, const Vec2& p) { pending_.push_back({Kind::BEGAN, id, p, {}}); }
void InputQueue::touchMoved(int id, const Vec2& p) { pending_.push_back({Kind::MOVED, id, p, {}}); }
void InputQueue::touchEnded(int id, const Vec2& p) { pending_.push_back({Kind::ENDED, id, p, {}}); }
void InputQueue::touchCancelled(int id, const Vec2& p) { pending_.push_back({Kind::CANCELLED, id, p, {}}); }
void InputQueue::cancelAllTouches() { pending_.push_back({Kind::CANCEL_ALL, 0, {}, {}}); }
void InputQueue::keyPressed(EventKeyboard::KeyCode k) { pending_.push_back({Kind::KEY_DOWN, 0, {}, k}); }
void InputQueue::keyReleased(EventKeyboard::KeyCode k) { pending_.push_back({Kind::KEY_UP, 0, {}, k}); }

// Drops the fingers without sending any event, so listeners see no end or cancel for them.
void InputQueue::clear() {
    pending_.clear();
    for (auto& kv : touches_) kv.second->release();
    touches_.clear();
}

void InputQueue::flush() {
    std::vector<Item> items;
    // Swapped out before dispatch: input queued by a listener waits for the next flush and cannot
    // disturb this loop.
    items.swap(pending_);
    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
    size_t i = 0;
    while (i < items.size()) {
        Kind kind = items[i].kind;
        if (kind == Kind::KEY_DOWN || kind == Kind::KEY_UP) {
            EventKeyboard ev(items[i].key, kind == Kind::KEY_DOWN);
            d->dispatchKeyboardEvent(&ev);
            ++i;
            continue;
        }
        if (kind == Kind::CANCEL_ALL) {
            ++i;
            if (touches_.empty()) continue;
            std::vector<Touch*> all;
            for (auto& kv : touches_) all.push_back(kv.second);
            // Emptied before the dispatch, so listeners already find no active touches; `all`
            // keeps the references until the event has been delivered.
            touches_.clear();
            EventTouch ev(EventTouch::EventCode::CANCELLED, all);
            d->dispatchTouchEvent(&ev);
            for (Touch* t : all) t->release();
            continue;
        }
        std::vector<Touch*> group;
        std::vector<Touch*> finished;
        for (; i < items.size() && items[i].kind == kind; ++i) {
            const Item& it = items[i];
            auto found = touches_.find(it.id);
            if (kind == Kind::BEGAN) {
                if (found != touches_.end()) continue;  // already down
                Touch* t = new Touch(it.id, it.p);
                touches_[it.id] = t;
                group.push_back(t);
            } else {
                if (found == touches_.end()) continue;
                Touch* t = found->second;
                // A MOVED to the same place is dropped, while an ENDED or CANCELLED is delivered
                // either way. One at a new place moves the touch as part of its own event, without
                // a MOVED before it.
                if (t->getLocation() != it.p) t->moveTo(it.p);
                else if (kind == Kind::MOVED) continue;
                group.push_back(t);
                if (kind != Kind::MOVED) {
                    finished.push_back(t);
                    // The finger leaves the map now, but its reference is kept in `finished` until
                    // after the dispatch, since the event points at the Touch.
                    touches_.erase(found);
                }
            }
        }
        if (!group.empty()) {
            EventTouch::EventCode code = kind == Kind::BEGAN   ? EventTouch::EventCode::BEGAN
                                         : kind == Kind::MOVED ? EventTouch::EventCode::MOVED
                                         : kind == Kind::ENDED ? EventTouch::EventCode::ENDED
                                                               : EventTouch::EventCode::CANCELLED;
            EventTouch ev(code, group);
            d->dispatchTouchEvent(&ev);
        }
        for (Touch* t : finished) t->release();
    }
}

}  // namespace engine
