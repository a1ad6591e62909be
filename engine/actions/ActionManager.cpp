/*
 * Steps actions frame by frame, grouped by target, and copes with actions that start, stop or
 * pause others while they run. targets_ finds a target's action list, order_ fixes the walking
 * order, and both gain and lose a target together. update() works from a snapshot of the lists.
 * Removals unlink at once but leave their releases in releaseLater_ until the outermost round
 * ends, and changes_ tells a round when its snapshot needs rechecking.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <utility>

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"
#include "engine/node/Node.h"

namespace engine {

ActionManager::~ActionManager() { removeAllActions(); }

// Takes the front target afresh each time, since a stop() called by dropTarget() may add or drop
// targets.
void ActionManager::removeAllActions() {
    while (!order_.empty()) dropTarget(order_.front().target);
}

void ActionManager::release(Ref* object) {
    if (rounds_ > 0) releaseLater_.push_back(object);
    else object->release();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    auto it = targets_.find(target);
    if (it == targets_.end()) {
        target->retain();
        Element e;
        // paused counts only when the target is new here; a target that already has actions keeps
        // its own state.
        e.paused = paused;
        it = targets_.emplace(target, e).first;
        order_.push_back({target, &it->second});
    }
    action->retain();
    it->second.actions.push_back(action);
    action->startWithTarget(target);
}

// Unlinks the target from both containers before any stop() runs, so a callback that looks it up
// finds nothing and may add it anew. The reference to the target goes last, as the stopping
// actions may still use it.
void ActionManager::dropTarget(Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    ++changes_;
    std::vector<Action*> actions;
    actions.swap(it->second.actions);
    targets_.erase(it);
    order_.erase(std::remove_if(order_.begin(), order_.end(), [target](const Entry& e) { return e.target == target; }),
                 order_.end());
    for (Action* a : actions) {
        a->stop();
        release(a);
    }
    release(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) { dropTarget(target); }

bool ActionManager::removeFrom(Node* target, Action* action) {
    auto cur = targets_.find(target);
    if (cur == targets_.end()) return false;
    auto& v = cur->second.actions;
    auto it = std::find(v.begin(), v.end(), action);
    if (it == v.end()) return false;
    v.erase(it);
    ++changes_;
    // Read now, because stop() can get the target dropped and leave v dangling.
    const bool last = v.empty();
    action->stop();
    release(action);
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
    for (size_t i = 0; i < order_.size(); ++i)
        if (removeFrom(order_[i].target, action)) return;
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
    if (it == targets_.end()) return;
    it->second.paused = true;
    ++changes_;
}

void ActionManager::resumeTarget(Node* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second.paused = false;
}

void ActionManager::update(float dt) {
    // Only the actions there when the round begins: one started during it (by a step of an
    // earlier target) takes its first step next frame, whichever target it runs on.
    std::vector<Step> round;
    // Takes the storage away from the member, so an update() called by a step builds a list of its
    // own.
    round.swap(spareRound_);
    round.clear();
    for (const Entry& e : order_)
        for (Action* a : e.element->actions) round.push_back({e.target, e.element, a});
    ++rounds_;
    const unsigned long before = changes_;
    for (size_t i = 0; i < round.size();) {
        Node* target = round[i].target;
        // Entries of one target are adjacent: with A holding two actions and B one, the list is A,
        // A, B and end becomes 2, so a break at A goes on with B.
        size_t end = i;
        while (end < round.size() && round[end].target == target) ++end;
        for (; i < end; ++i) {
            Action* a = round[i].action;
            if (changes_ == before) {
                // nothing removed or paused yet: the listed element and action are live
                if (round[i].element->paused) break;
            } else {
                auto cur = targets_.find(target);
                if (cur == targets_.end() || cur->second.paused) break;
                auto& live = cur->second.actions;
                if (std::find(live.begin(), live.end(), a) == live.end()) continue;  // removed meanwhile
            }
            a->step(dt);
            // The step may already have removed the action; removeFrom() then returns false, and a
            // is still alive because its release waits for the round's end.
            if (a->isDone()) removeFrom(target, a);
        }
        i = end;
    }
    round.clear();
    if (round.capacity() > spareRound_.capacity()) round.swap(spareRound_);
    if (--rounds_ == 0 && !releaseLater_.empty()) {
        // Swapped out first, because a release may run code that fills releaseLater_ again.
        std::vector<Ref*> later;
        later.swap(releaseLater_);
        for (Ref* r : later) r->release();
    }
}

}  // namespace engine
