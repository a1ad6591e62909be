#pragma once
#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/types.h"

namespace engine {

class Node;
class Scene;

// A finger (or the mouse). Locations are in design coordinates, origin bottom-left.
class Touch : public Ref {
public:
    Touch(int id, const Vec2& location) : id_(id), location_(location), previous_(location), start_(location) {}
    int getID() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    // previous_ has to be taken first. A move from (10, 20) to (13, 24) gives a delta of (3, 4);
    // start_ stays where the touch began.
    void moveTo(const Vec2& p) { previous_ = location_; location_ = p; }

private:
    int id_;
    Vec2 location_, previous_, start_;
};

class Event {
public:
    enum class Type { TOUCH, KEYBOARD, CUSTOM };
    explicit Event(Type t) : type_(t) {}
    virtual ~Event() = default;
    Type getType() const { return type_; }
    // Read by the keyboard dispatch after each callback; touches are held back by swallowing
    // instead.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* n) { currentTarget_ = n; }

private:
    Type type_;
    bool stopped_ = false;
    // Null while a fixed-priority listener is being called.
    Node* currentTarget_ = nullptr;
};

class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
    // Copies the vector but retains no touch, so the sender keeps them alive until the dispatch
    // returns.
    EventTouch(EventCode c, const std::vector<Touch*>& touches) : Event(Type::TOUCH), code_(c), touches_(touches) {}
    EventCode getEventCode() const { return code_; }
    const std::vector<Touch*>& getTouches() const { return touches_; }

private:
    EventCode code_;
    std::vector<Touch*> touches_;
};

class EventKeyboard : public Event {
public:
    // KEY_BACK and KEY_ESCAPE share the value 6: they compare equal, and a switch cannot have a
    // case for both.
    enum class KeyCode : int { KEY_NONE = 0, KEY_BACK = 6, KEY_ESCAPE = 6, KEY_SPACE = 59, KEY_ENTER = 35 };
    EventKeyboard(KeyCode k, bool pressed) : Event(Type::KEYBOARD), key_(k), pressed_(pressed) {}
    KeyCode getKeyCode() const { return key_; }
    bool isPressed() const { return pressed_; }

private:
    KeyCode key_;
    bool pressed_;
};

// The type given to the constructor decides the static_cast in the dispatcher, so a subclass has
// to pass the one that belongs to it.
class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD, PHYSICS_CONTACT };
    Type getType() const { return type_; }
    Node* getAssociatedNode() const { return node_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    bool isRegistered() const { return registered_; }
    int getFixedPriority() const { return fixedPriority_; }

protected:
    explicit EventListener(Type t) : type_(t) {}

private:
    friend class EventDispatcher;
    Type type_;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    bool enabled_ = true;
    // Cleared at once on removal, although the entry may stay in the dispatcher until the running
    // dispatch ends.
    bool registered_ = false;
    unsigned order_ = 0;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    std::vector<RefPtr<Touch>> claimedTouches;  // began here and not ended yet

private:
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
    bool swallow_ = false;
};

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static EventListenerTouchAllAtOnce* create();
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

private:
    EventListenerTouchAllAtOnce() : EventListener(Type::TOUCH_ALL_AT_ONCE) {}
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

// Hands touches to one-by-one listeners front to back (scene-graph order, then fixed
// priority), then to all-at-once listeners; keys to keyboard listeners. Only listeners
// whose node is on stage in the running scene get events. Listeners are retained and
// may be added or removed at any time, also during dispatch.
class EventDispatcher {
public:
    ~EventDispatcher();
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();
    size_t listenerCount() const;

    void dispatchTouchEvent(EventTouch* event);
    // Calls fn, in order of registration, for each enabled listener of `type` whose node is
    // on stage in `scene` when its turn comes.
    void forEachListener(EventListener::Type type, const Scene* scene, const std::function<void(EventListener*)>& fn);
    void dispatchKeyboardEvent(EventKeyboard* event);

private:
    using Listeners = std::vector<RefPtr<EventListener>>;
    struct Entry {
        RefPtr<EventListener> listener;
        // Marked rather than erased, so that a removal inside a callback releases nothing the
        // dispatch still uses.
        bool dead = false;
    };
    std::vector<Entry> entries_;
    unsigned nextOrder_ = 1;
    int dispatching_ = 0;
    void add(EventListener* listener);
    bool eligible(const EventListener* l) const;
    // The registered listeners of `type` in dispatch order, held for the dispatch.
    Listeners ordered(EventListener::Type type) const;
    // Hands touch to the one-by-one listeners front to back; true when one swallowed it.
    bool handOneByOne(const Listeners& listeners, Touch* touch, EventTouch* event);
    // Whether l claimed touch (began) or holds it (the later phases) and was told.
    bool began(EventListenerTouchOneByOne* l, Touch* touch, EventTouch* event);
    bool followed(EventListenerTouchOneByOne* l, Touch* touch, EventTouch* event);
    void handAllAtOnce(const std::vector<Touch*>& touches, EventTouch* event);
    void purge();
};

}  // namespace engine
