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

bool ActionManager::removeFrom(Node* target, Action* action) {
    auto cur = targets_.find(target);
    if (cur == targets_.end()) return false;
    auto& v = cur->second.actions;
    auto it = std::find(v.begin(), v.end(), action);
    if (it == v.end()) return false;
    v.erase(it);
    const bool last = v.empty();
    action->stop();
    action->release();
    if (last) {
        auto again = targets_.find(target);  // stop() may have changed the target's actions
        if (again != targets_.end() && again->second.actions.empty()) dropTarget(target);
    }
    return true;
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    // the target the action was started with, else a search in the targets' order
    if (Node* t = action->getTarget(); t && removeFrom(t, action)) return;
    for (Node* target : order_)
        if (removeFrom(target, action)) return;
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
    std::vector<Step> round;
    round.swap(spareRound_);
    round.clear();
    for (Node* target : order_) {
        auto it = targets_.find(target);
        if (it == targets_.end() || it->second.actions.empty()) continue;
        target->retain();
        for (Action* a : it->second.actions) {
            a->retain();
            round.push_back({target, a});
        }
    }
    for (size_t i = 0; i < round.size();) {
        Node* target = round[i].target;
        size_t end = i;
        while (end < round.size() && round[end].target == target) ++end;
        for (; i < end; ++i) {
            Action* a = round[i].action;
            auto cur = targets_.find(target);
            if (cur == targets_.end() || cur->second.paused) break;
            auto& live = cur->second.actions;
            if (std::find(live.begin(), live.end(), a) == live.end()) continue;  // removed meanwhile
            a->step(dt);
            if (a->isDone()) removeFrom(target, a);
        }
        i = end;
    }
    Node* last = nullptr;
    for (const Step& s : round) {
        s.action->release();
        if (s.target != last) s.target->release();
        last = s.target;
    }
    round.clear();
    if (round.capacity() > spareRound_.capacity()) round.swap(spareRound_);
}

}  // namespace engine
