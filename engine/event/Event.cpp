/*
 * Keeps the registered event listeners and hands touches and keys to them in priority order. Each
 * dispatch works on a sorted snapshot that holds references, and eligible() is asked again just
 * before a listener's turn, so callbacks may add or remove listeners freely. Removal marks an
 * entry dead, and purge() drops it once no dispatch is under way. One-by-one listeners see touches
 * first and can swallow them; the all-at-once listeners get what remains.
 */
#include "engine/event/Event.h"

#include <algorithm>
#include <map>

#include "engine/director/Director.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* l = new EventListenerTouchAllAtOnce();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

// A listener may outlive the dispatcher if others hold it; clearing the flag lets it be registered
// again elsewhere.
EventDispatcher::~EventDispatcher() {
    for (auto& e : entries_) e.listener->registered_ = false;
}

// Callers must have checked that l is not registered yet. The growing order_ settles ties between
// listeners of equal rank.
void EventDispatcher::add(EventListener* l) {
    l->registered_ = true;
    l->order_ = nextOrder_++;
    entries_.push_back({RefPtr<EventListener>(l), false});
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* l, Node* node) {
    if (!l || !node || l->registered_) return;
    l->node_ = node;
    add(l);
}

// Priority 0 is refused because eligible() needs a nonzero priority from a listener without a
// node.
void EventDispatcher::addEventListenerWithFixedPriority(EventListener* l, int priority) {
    if (!l || l->registered_ || priority == 0) return;
    l->node_ = nullptr;
    l->fixedPriority_ = priority;
    add(l);
}

// Clearing registered_ silences the listener at once, even within a running dispatch. The
// dispatcher's reference goes in purge(), which may destroy the listener.
void EventDispatcher::removeEventListener(EventListener* l) {
    for (auto& e : entries_) {
        if (e.listener == l && !e.dead) {
            e.dead = true;
            l->registered_ = false;
        }
    }
    purge();
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    for (auto& e : entries_) {
        if (!e.dead && e.listener->node_ == node) {
            e.dead = true;
            e.listener->registered_ = false;
            e.listener->node_ = nullptr;
        }
    }
    // The loop over entries_ has to be finished here, since each nested call may purge and replace
    // that list.
    if (recursive)
        for (Node* c : node->getChildren()) removeEventListenersForTarget(c, true);
    purge();
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& e : entries_) {
        e.dead = true;
        e.listener->registered_ = false;
        e.listener->node_ = nullptr;
    }
    purge();
}

size_t EventDispatcher::listenerCount() const {
    size_t n = 0;
    for (auto& e : entries_) n += e.dead ? 0 : 1;
    return n;
}

// Visits the listeners of one type whose nodes run in the given scene, in order of registration.
// Those with a fixed priority have no node and are skipped. The plain pointers stay valid because
// the raised dispatching_ holds back purge(), even if fn removes a listener.
void EventDispatcher::forEachListener(EventListener::Type type, const Scene* scene,
                                      const std::function<void(EventListener*)>& fn) {
    std::vector<EventListener*> listeners;
    for (const auto& e : entries_)
        if (!e.dead && e.listener->getType() == type && e.listener->node_) listeners.push_back(e.listener);
    if (listeners.empty()) return;
    ++dispatching_;
    for (EventListener* l : listeners) {
        Node* n = l->node_;
        // Checked at each turn, as an earlier fn call may have removed or disabled this listener.
        if (l->registered_ && l->enabled_ && n && n->isRunning() && n->getScene() == scene) fn(l);
    }
    --dispatching_;
    purge();
}

void EventDispatcher::purge() {
    // In nested dispatches the inner ones return here, and the outermost cleans up after its count
    // is back to zero.
    if (dispatching_) return;
    // dropped once the list is whole again: a listener's destructor may reach the dispatcher
    Listeners dead;
    std::vector<Entry> kept;
    for (Entry& e : entries_) {
        if (e.dead) dead.push_back(std::move(e.listener));
        else kept.push_back(std::move(e));
    }
    entries_ = std::move(kept);
    for (RefPtr<EventListener>& l : dead) l = nullptr;
}

bool EventDispatcher::eligible(const EventListener* l) const {
    if (!l->registered_ || !l->enabled_) return false;
    // A listener with a node is judged by that node, even if it still carries a fixed priority
    // from an earlier registration.
    if (l->fixedPriority_ != 0 && !l->node_) return true;
    Node* n = l->node_;
    if (!n || !n->isRunning()) return false;
    // During a transition the running scene is the transition itself, so a node whose getScene()
    // is the incoming scene gets no events until the hand-over.
    Scene* running = Director::getInstance()->getRunningScene();
    return running && n->getScene() == running;
}

namespace {
// Numbers nodes in drawing order: children with negative local z, the node, then the other
// children. A parent with children at z -1 and 0 gets 2, and they get 1 and 3. The children must
// already be sorted by local z, as the first loop stops at the first that is not negative.
void collectOrder(Node* n, std::map<const Node*, unsigned>& order, unsigned& counter) {
    const auto& kids = n->getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collectOrder(kids[i], order, counter);
    order[n] = counter++;
    for (; i < kids.size(); ++i) collectOrder(kids[i], order, counter);
}

// The order a node is drawn at: a subtree draws at the global z of its outermost node that has
// one (Node::visit), so a child takes its ancestor's.
float drawnGlobalZ(const Node* n) {
    // Each nonzero value met on the way up replaces the last: 5 on the node, 0 on its parent and 2
    // above that give 2.
    float z = 0;
    for (; n; n = n->getParent())
        if (n->getGlobalZOrder() != 0) z = n->getGlobalZOrder();
    return z;
}
}  // namespace

// Negative fixed priorities come first, then node listeners from front to back, then positive
// ones; lower numbers lead within each fixed group. The returned references keep listeners alive
// during the calls, and one added later is not in this list.
EventDispatcher::Listeners EventDispatcher::ordered(EventListener::Type type) const {
    std::vector<EventListener*> fixedNeg, graph, fixedPos;
    for (const auto& e : entries_) {
        if (e.dead || e.listener->getType() != type) continue;
        if (e.listener->node_) graph.push_back(e.listener);
        else if (e.listener->fixedPriority_ < 0) fixedNeg.push_back(e.listener);
        else fixedPos.push_back(e.listener);
    }
    std::map<const Node*, unsigned> order;
    if (Scene* s = Director::getInstance()->getRunningScene()) {
        unsigned counter = 1;
        collectOrder(s, order, counter);
    }
    auto key = [&](const EventListener* l) {
        auto it = order.find(l->node_);
        // Numbering starts at 1, so 0 puts nodes outside the running scene behind those in it at
        // the same global z.
        return it == order.end() ? 0u : it->second;
    };
    std::map<const EventListener*, float> drawnZ;
    for (const EventListener* l : graph) drawnZ[l] = drawnGlobalZ(l->node_);
    // front to back: drawn at a higher global z first, then drawn last first; same node: registered first
    std::stable_sort(graph.begin(), graph.end(), [&](const EventListener* a, const EventListener* b) {
        float ga = drawnZ[a], gb = drawnZ[b];
        if (ga != gb) return ga > gb;
        unsigned ka = key(a), kb = key(b);
        if (ka != kb) return ka > kb;
        return a->order_ < b->order_;
    });
    auto byPrio = [](const EventListener* a, const EventListener* b) {
        if (a->fixedPriority_ != b->fixedPriority_) return a->fixedPriority_ < b->fixedPriority_;
        return a->order_ < b->order_;
    };
    std::stable_sort(fixedNeg.begin(), fixedNeg.end(), byPrio);
    std::stable_sort(fixedPos.begin(), fixedPos.end(), byPrio);
    Listeners out;
    for (const std::vector<EventListener*>* part : {&fixedNeg, &graph, &fixedPos})
        for (EventListener* l : *part) out.emplace_back(l);
    return out;
}

void EventDispatcher::dispatchTouchEvent(EventTouch* ev) {
    ++dispatching_;
    // A copy, so swallowed touches can be taken out while the loop walks the event's own list. If
    // the first of two touches is swallowed, all-at-once listeners receive just the second.
    std::vector<Touch*> remaining = ev->getTouches();
    {
        const Listeners oneByOne = ordered(EventListener::Type::TOUCH_ONE_BY_ONE);
        for (Touch* touch : ev->getTouches())
            if (handOneByOne(oneByOne, touch, ev))
                remaining.erase(std::remove(remaining.begin(), remaining.end(), touch), remaining.end());
    }
    if (!remaining.empty()) handAllAtOnce(remaining, ev);
    --dispatching_;
    purge();
}

// True means the touch was swallowed and later listeners do not see it. A listener that claims
// without swallowing lets it travel on.
bool EventDispatcher::handOneByOne(const Listeners& listeners, Touch* touch, EventTouch* ev) {
    const bool beginning = ev->getEventCode() == EventTouch::EventCode::BEGAN;
    for (const RefPtr<EventListener>& base : listeners) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(base.get());
        const bool holds = beginning ? began(l, touch, ev) : followed(l, touch, ev);
        if (holds && l->isSwallowTouches()) return true;
    }
    return false;
}

bool EventDispatcher::began(EventListenerTouchOneByOne* l, Touch* touch, EventTouch* ev) {
    if (!eligible(l) || !l->onTouchBegan) return false;
    ev->setCurrentTarget(l->node_);
    // The callback may remove its own listener; then no claim is recorded and the touch goes on to
    // the next one.
    if (!l->onTouchBegan(touch, ev) || !l->registered_) return false;
    l->claimedTouches.emplace_back(touch);
    return true;
}

// Later phases go just to listeners that claimed the touch when it began.
bool EventDispatcher::followed(EventListenerTouchOneByOne* l, Touch* touch, EventTouch* ev) {
    auto it = std::find(l->claimedTouches.begin(), l->claimedTouches.end(), touch);
    if (it == l->claimedTouches.end()) return false;
    const auto code = ev->getEventCode();
    RefPtr<Touch> held = *it;  // for the call, also when the touch ends here
    // The claim ends before the callback and even if the listener is no longer eligible, so no
    // finished touch stays behind.
    if (code != EventTouch::EventCode::MOVED) l->claimedTouches.erase(it);
    // A disabled listener gets no call but still counts as holding the touch, so a swallowed touch
    // does not suddenly reach those behind it.
    if (!eligible(l)) return true;
    ev->setCurrentTarget(l->node_);
    if (code == EventTouch::EventCode::MOVED && l->onTouchMoved) l->onTouchMoved(touch, ev);
    else if (code == EventTouch::EventCode::ENDED && l->onTouchEnded) l->onTouchEnded(touch, ev);
    else if (code == EventTouch::EventCode::CANCELLED && l->onTouchCancelled) l->onTouchCancelled(touch, ev);
    return true;
}

// The order is worked out afresh, so changes made by the one-by-one callbacks already count here.
void EventDispatcher::handAllAtOnce(const std::vector<Touch*>& touches, EventTouch* ev) {
    const Listeners all = ordered(EventListener::Type::TOUCH_ALL_AT_ONCE);
    for (const RefPtr<EventListener>& base : all) {
        auto* l = static_cast<EventListenerTouchAllAtOnce*>(base.get());
        if (!eligible(l)) continue;
        ev->setCurrentTarget(l->node_);
        switch (ev->getEventCode()) {
            case EventTouch::EventCode::BEGAN: if (l->onTouchesBegan) l->onTouchesBegan(touches, ev); break;
            case EventTouch::EventCode::MOVED: if (l->onTouchesMoved) l->onTouchesMoved(touches, ev); break;
            case EventTouch::EventCode::ENDED: if (l->onTouchesEnded) l->onTouchesEnded(touches, ev); break;
            case EventTouch::EventCode::CANCELLED:
                if (l->onTouchesCancelled) l->onTouchesCancelled(touches, ev);
                break;
        }
    }
}

void EventDispatcher::dispatchKeyboardEvent(EventKeyboard* ev) {
    ++dispatching_;
    // Keys are not claimed as touches are: a release is offered to each eligible listener in turn,
    // whoever handled the press, until one stops the event.
    for (const RefPtr<EventListener>& base : ordered(EventListener::Type::KEYBOARD)) {
        auto* l = static_cast<EventListenerKeyboard*>(base.get());
        if (!eligible(l)) continue;
        ev->setCurrentTarget(l->node_);
        if (ev->isPressed()) {
            if (l->onKeyPressed) l->onKeyPressed(ev->getKeyCode(), ev);
        } else if (l->onKeyReleased) {
            l->onKeyReleased(ev->getKeyCode(), ev);
        }
        if (ev->isStopped()) break;
    }
    --dispatching_;
    purge();
}

}  // namespace engine
