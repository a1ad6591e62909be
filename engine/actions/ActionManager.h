#pragma once
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;
class Ref;

// Runs actions by target. A target with actions is retained until they are gone.
class ActionManager {
public:
    ~ActionManager();
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);

private:
    struct Element {
        std::vector<Action*> actions;
        bool paused = false;
    };
    struct Step {
        Node* target;
        Element* element;
        Action* action;
    };
    struct Entry {
        Node* target;
        Element* element;  // the map's node: stable until the target is dropped
    };
    std::unordered_map<Node*, Element> targets_;  // looked up only, never walked in its own order
    std::vector<Entry> order_;  // targets in the order they got their first action
    std::vector<Step> spareRound_;  // the last round's storage, reused
    // Counts removals and pauses: a round that saw none steps its list without looking up.
    unsigned long changes_ = 0;
    int rounds_ = 0;  // rounds under way (a step may run another)
    // Releases held back while a round is under way, so that nothing the round lists is
    // freed (or its address reused) before it ends.
    std::vector<Ref*> releaseLater_;
    void release(Ref* object);
    void dropTarget(Node* target);
    // Removes the action from the target's list; false when it is not there.
    bool removeFrom(Node* target, Action* action);
};

}  // namespace engine
