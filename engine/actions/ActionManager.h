#pragma once
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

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
        Action* action;
    };
    std::unordered_map<Node*, Element> targets_;  // looked up only, never walked in its own order
    std::vector<Node*> order_;  // targets in the order they got their first action
    std::vector<Step> spareRound_;  // the last round's storage, reused
    void dropTarget(Node* target);
    // Removes the action from the target's list; false when it is not there.
    bool removeFrom(Node* target, Action* action);
};

}  // namespace engine
