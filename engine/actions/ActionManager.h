#pragma once
#include <cstddef>
#include <map>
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
    std::map<Node*, Element> targets_;
    std::vector<Node*> order_;  // targets in the order they got their first action
    void dropTarget(Node* target);
};

}  // namespace engine
