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

EventDispatcher::~EventDispatcher() {
    for (auto& e : entries_) {
        e.listener->registered_ = false;
        e.listener->release();
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* l, Node* node) {
    if (!l || !node || l->registered_) return;
    l->retain();
    l->node_ = node;
    l->registered_ = true;
    l->order_ = nextOrder_++;
    entries_.push_back({l, false});
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* l, int priority) {
    if (!l || l->registered_ || priority == 0) return;
    l->retain();
    l->node_ = nullptr;
    l->fixedPriority_ = priority;
    l->registered_ = true;
    l->order_ = nextOrder_++;
    entries_.push_back({l, false});
}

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

void EventDispatcher::forEachListener(EventListener::Type type, const Scene* scene,
                                      const std::function<void(EventListener*)>& fn) {
    std::vector<EventListener*> listeners;
    for (const auto& e : entries_)
        if (!e.dead && e.listener->getType() == type && e.listener->node_) listeners.push_back(e.listener);
    if (listeners.empty()) return;
    ++dispatching_;
    for (EventListener* l : listeners) {
        Node* n = l->node_;
        if (l->registered_ && l->enabled_ && n && n->isRunning() && n->getScene() == scene) fn(l);
    }
    --dispatching_;
    purge();
}

void EventDispatcher::purge() {
    if (dispatching_) return;
    std::vector<EventListener*> dead;
    auto it = std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        if (e.dead) dead.push_back(e.listener);
        return e.dead;
    });
    entries_.erase(it, entries_.end());
    for (auto* l : dead) l->release();
}

bool EventDispatcher::eligible(const EventListener* l) const {
    if (!l->registered_ || !l->enabled_) return false;
    if (l->fixedPriority_ != 0 && !l->node_) return true;
    Node* n = l->node_;
    if (!n || !n->isRunning()) return false;
    Scene* running = Director::getInstance()->getRunningScene();
    return running && n->getScene() == running;
}

namespace {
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
    float z = 0;
    for (; n; n = n->getParent())
        if (n->getGlobalZOrder() != 0) z = n->getGlobalZOrder();
    return z;
}
}  // namespace

std::vector<EventListener*> EventDispatcher::ordered(EventListener::Type type) const {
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
    std::vector<EventListener*> out;
    out.insert(out.end(), fixedNeg.begin(), fixedNeg.end());
    out.insert(out.end(), graph.begin(), graph.end());
    out.insert(out.end(), fixedPos.begin(), fixedPos.end());
    for (auto* l : out) l->retain();
    return out;
}

void EventDispatcher::dispatchTouchEvent(EventTouch* ev) {
    ++dispatching_;
    std::vector<EventListener*> obo = ordered(EventListener::Type::TOUCH_ONE_BY_ONE);
    std::vector<Touch*> remaining = ev->getTouches();
    auto code = ev->getEventCode();
    for (Touch* touch : ev->getTouches()) {
        for (EventListener* base : obo) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(base);
            if (code == EventTouch::EventCode::BEGAN) {
                if (!eligible(l) || !l->onTouchBegan) continue;
                ev->setCurrentTarget(l->node_);
                bool claimed = l->onTouchBegan(touch, ev);
                if (claimed && l->registered_) {
                    touch->retain();
                    l->claimedTouches.push_back(touch);
                    if (l->isSwallowTouches()) {
                        remaining.erase(std::remove(remaining.begin(), remaining.end(), touch), remaining.end());
                        break;
                    }
                }
            } else {
                auto it = std::find(l->claimedTouches.begin(), l->claimedTouches.end(), touch);
                if (it == l->claimedTouches.end()) continue;
                bool ends = code != EventTouch::EventCode::MOVED;
                if (ends) {
                    l->claimedTouches.erase(it);
                    touch->release();
                }
                if (eligible(l)) {
                    ev->setCurrentTarget(l->node_);
                    if (code == EventTouch::EventCode::MOVED && l->onTouchMoved) l->onTouchMoved(touch, ev);
                    else if (code == EventTouch::EventCode::ENDED && l->onTouchEnded) l->onTouchEnded(touch, ev);
                    else if (code == EventTouch::EventCode::CANCELLED && l->onTouchCancelled)
                        l->onTouchCancelled(touch, ev);
                }
                if (l->isSwallowTouches()) {
                    remaining.erase(std::remove(remaining.begin(), remaining.end(), touch), remaining.end());
                    break;
                }
            }
        }
    }
    for (auto* l : obo) l->release();
    if (!remaining.empty()) {
        std::vector<EventListener*> all = ordered(EventListener::Type::TOUCH_ALL_AT_ONCE);
        for (EventListener* base : all) {
            auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
            if (!eligible(l)) continue;
            ev->setCurrentTarget(l->node_);
            switch (code) {
                case EventTouch::EventCode::BEGAN: if (l->onTouchesBegan) l->onTouchesBegan(remaining, ev); break;
                case EventTouch::EventCode::MOVED: if (l->onTouchesMoved) l->onTouchesMoved(remaining, ev); break;
                case EventTouch::EventCode::ENDED: if (l->onTouchesEnded) l->onTouchesEnded(remaining, ev); break;
                case EventTouch::EventCode::CANCELLED:
                    if (l->onTouchesCancelled) l->onTouchesCancelled(remaining, ev);
                    break;
            }
        }
        for (auto* l : all) l->release();
    }
    --dispatching_;
    purge();
}

void EventDispatcher::dispatchKeyboardEvent(EventKeyboard* ev) {
    ++dispatching_;
    std::vector<EventListener*> keys = ordered(EventListener::Type::KEYBOARD);
    for (EventListener* base : keys) {
        auto* l = static_cast<EventListenerKeyboard*>(base);
        if (!eligible(l)) continue;
        ev->setCurrentTarget(l->node_);
        if (ev->isPressed()) {
            if (l->onKeyPressed) l->onKeyPressed(ev->getKeyCode(), ev);
        } else if (l->onKeyReleased) {
            l->onKeyReleased(ev->getKeyCode(), ev);
        }
        if (ev->isStopped()) break;
    }
    for (auto* l : keys) l->release();
    --dispatching_;
    purge();
}

}  // namespace engine
