/*
 * Declares a root node that may own a physics world; getPhysicsWorld() gives null for scenes made
 * by create().
 */
#pragma once
#include "engine/node/Node.h"

namespace engine {

class PhysicsWorld;

class Scene : public Node {
public:
    static Scene* create();
    static Scene* createWithPhysics();
    ~Scene() override;
    bool init() override;
    bool initWithPhysics();
    PhysicsWorld* getPhysicsWorld() const { return physics_; }

protected:
    Scene();
    PhysicsWorld* physics_ = nullptr;
};

}  // namespace engine
