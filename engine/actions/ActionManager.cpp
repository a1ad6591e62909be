/*
 * Steps actions once per frame and keeps both them and their target nodes retained while they are
 * listed. A map finds a target's actions and pause flag, while order_ holds the same targets in
 * stepping order; addAction and dropTarget change the two together. The code allows for actions
 * that call back into the manager, so an action leaves the lists before its stop runs, and entries
 * are looked up again afterwards.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <utility>

#include "engine/actions/Action.h"
#include "engine/node/Node.h"

namespace engine {

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::removeAllActions() {
    while (!order_.empty()) dropTarget(order_.front());
}

// The paused argument counts only for a target not yet listed; a known target keeps its flag.
// Adding the same action twice lists and retains it twice.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    auto it = targets_.find(target);
    if (it == targets_.end()) {
        target->retain();
        Element e;
        e.paused = paused;
        it = targets_.emplace(target, e).first;
        order_.push_back(target);
    }
    action->retain();
    it->second.actions.push_back(action);
    action->startWithTarget(target);
}

// Takes the target out of both containers before stopping its actions, so a call back from stop
// finds it gone. The target's own release comes last because it may destroy the node.
void ActionManager::dropTarget(Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    std::vector<Action*> actions;
    actions.swap(it->second.actions);
    targets_.erase(it);
    order_.erase(std::remove(order_.begin(), order_.end(), target), order_.end());
    for (Action* a : actions) {
        a->stop();
        a->release();
    }
    target->release();
}

void ActionManager::removeAllActionsFromTarget(Node* target) { dropTarget(target); }

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& kv : targets_) {
        auto& v = kv.second.actions;
        auto it = std::find(v.begin(), v.end(), action);
        if (it != v.end()) {
            v.erase(it);
            Node* target = kv.first;
            action->stop();
            action->release();
            // stop may already have dropped this target, so it is looked up afresh; without the
            // count check, operator[] would insert an entry that order_ lacks.
            if (targets_.count(target) && targets_[target].actions.empty()) dropTarget(target);
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Action* a = getActionByTag(tag, target)) removeAction(a);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    auto it = targets_.find(const_cast<Node*>(target));
    if (it == targets_.end()) return nullptr;
    for (Action* a : it->second.actions)
        if (a->getTag() == tag) return a;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    auto it = targets_.find(const_cast<Node*>(target));
    return it == targets_.end() ? 0 : it->second.actions.size();
}

// A target without actions has no entry, so pausing it does nothing, and the flag is lost with its
// last action.
void ActionManager::pauseTarget(Node* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second.paused = false;
}

void ActionManager::update(float dt) {
    // Only the actions there when the round begins: one started during it (by a step of an
    // earlier target) takes its first step next frame, whichever target it runs on.
    std::vector<std::pair<Node*, std::vector<Action*>>> round;
    round.reserve(order_.size());
    for (Node* target : order_) {
        auto it = targets_.find(target);
        if (it == targets_.end()) continue;
        // These references keep nodes and actions alive until the round ends, even if a step
        // removes them, so no freed address can be reused and mistaken for a listed one.
        target->retain();
        for (Action* a : it->second.actions) a->retain();
        round.emplace_back(target, it->second.actions);
    }
    for (auto& entry : round) {
        Node* target = entry.first;
        for (Action* a : entry.second) {
            // Looked up before each step, since the one before may have dropped or paused the
            // target; either ends its turn for this frame.
            auto cur = targets_.find(target);
            if (cur == targets_.end() || cur->second.paused) break;
            auto& live = cur->second.actions;
            if (std::find(live.begin(), live.end(), a) == live.end()) continue;  // removed meanwhile
            a->step(dt);
            if (a->isDone()) removeAction(a);
        }
    }
    for (auto& entry : round) {
        for (Action* a : entry.second) a->release();
        entry.first->release();
    }
}

}  // namespace engine
